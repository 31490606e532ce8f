/*
 * Builds the tray menu from a snapshot and works out, position by position, how to turn the shown
 * menu into the next one. The two fit together because the built menu has nine entries in fixed
 * places, with only the pause and stop slots changing their ids.
 */
#include "shell/tray/tray_menu.hpp"

namespace pelkrow {

TrayMenu build_tray_menu(const TraySnapshot& snapshot) {
  using Kind = TrayState::Kind;
  const auto kind = snapshot.state.kind;
  const bool running = kind != Kind::NotRunning;
  const TrayMenuItem separator{};

  std::string inbox = "Open the inbox";
  if (kind == Kind::NeedsYou) inbox += " (" + std::to_string(snapshot.state.count) + ")";

  TrayMenuItem pause_or_resume =
      snapshot.all_paused
          ? TrayMenuItem{"tray-resume", "Resume all agents", running}
          : TrayMenuItem{"tray-pause", "Pause all agents (each finishes its step)", running};
  TrayMenuItem stop_or_start = kind == Kind::AllStopped
                                   ? TrayMenuItem{"tray-start", "Start again", true}
                                   : TrayMenuItem{"tray-stop-all", "Stop all agents", running};

  return {
      {"tray-status", tray_status_line(snapshot), false},
      separator,
      {"tray-open", "Open Pelkrow", true},
      {"tray-inbox", std::move(inbox), running},
      separator,
      std::move(pause_or_resume),
      std::move(stop_or_start),
      separator,
      {"tray-quit", "Quit Pelkrow", true},
  };
}

std::optional<std::vector<TrayMenuEdit>> tray_menu_edits(const TrayMenu& shown,
                                                         const TrayMenu& next) {
  // Positions only correspond between menus of one length; otherwise the caller gets no list and
  // has to rebuild.
  if (shown.size() != next.size()) return std::nullopt;
  std::vector<TrayMenuEdit> edits;
  edits.reserve(next.size());
  for (std::size_t i = 0; i < next.size(); ++i) {
    // Separators have an empty id, so two of them compare equal and are kept, while a separator
    // against an item is a replacement.
    if (shown[i].id != next[i].id)
      edits.push_back(TrayMenuEdit::Replace);
    else if (shown[i] != next[i])
      edits.push_back(TrayMenuEdit::Update);
    else
      edits.push_back(TrayMenuEdit::Keep);
  }
  return edits;
}

}  // namespace pelkrow
