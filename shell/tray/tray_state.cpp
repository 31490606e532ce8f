/*
 * Turns a poll result into a badge colour, a status wording and a tooltip, and decides whether a
 * redraw is due. The functions share no state: the tooltip wraps the status line, which extends
 * the status text.
 */
#include "shell/tray/tray_state.hpp"

namespace pelkrow {

BadgeColour tray_badge_colour(const TrayState& state) {
  static constexpr std::array<BadgeColour, 4> colours{{
      {138, 143, 152, 255},  // NotRunning: grey
      {47, 168, 79, 255},    // Clear: green
      {229, 160, 13, 255},   // NeedsYou: amber
      {215, 58, 73, 255},    // AllStopped: red
  }};
  // The kind's number is the index, so the rows must keep the order of the enum, and a new kind
  // needs its own row.
  return colours[static_cast<std::size_t>(state.kind)];
}

std::string tray_status_text(const TrayState& state) {
  switch (state.kind) {
    case TrayState::Kind::NotRunning:
      return "Supervisor not running";
    case TrayState::Kind::Clear:
      return "Nothing needs you";
    case TrayState::Kind::NeedsYou:
      if (state.count == 1) return "1 item needs you";
      return std::to_string(state.count) + " items need you";
    case TrayState::Kind::AllStopped:
      return "Everything is stopped: nothing runs";
  }
  return {};
}

std::string tray_status_line(const TraySnapshot& snapshot) {
  std::string text = tray_status_text(snapshot.state);
  const auto kind = snapshot.state.kind;
  if (snapshot.all_paused &&
      (kind == TrayState::Kind::Clear || kind == TrayState::Kind::NeedsYou))
    text += " \u00b7 workers paused";
  return text;
}

std::string tray_tooltip(const TraySnapshot& snapshot) {
  return "Pelkrow: " + tray_status_line(snapshot);
}

bool tray_snapshot_changed(const TraySnapshot& shown, const TraySnapshot& next) {
  if (shown.all_paused != next.all_paused) return true;
  if (shown.state.kind != next.state.kind) return true;
  // The count is compared only where it is displayed: going from 2 to 3 pending items redraws,
  // while a count left in another state does not.
  if (next.state.kind == TrayState::Kind::NeedsYou && shown.state.count != next.state.count)
    return true;
  return shown.window_visible != next.window_visible;
}

}  // namespace pelkrow
