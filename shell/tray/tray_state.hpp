#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace pelkrow {

// What the tray shows. The kind's position selects the badge colour and the
// status text.
struct TrayState {
  enum class Kind : std::uint8_t { NotRunning = 0, Clear = 1, NeedsYou = 2, AllStopped = 3 };
  Kind kind = Kind::NotRunning;
  std::uint64_t count = 0;  // pending approvals; meaningful for NeedsYou only

  static TrayState not_running() { return {Kind::NotRunning, 0}; }
  static TrayState clear() { return {Kind::Clear, 0}; }
  static TrayState needs_you(std::uint64_t n) { return {Kind::NeedsYou, n}; }
  static TrayState all_stopped() { return {Kind::AllStopped, 0}; }
};

// One poll's result.
struct TraySnapshot {
  TrayState state;
  bool all_paused = false;
  bool window_visible = true;
};

using BadgeColour = std::array<std::uint8_t, 4>;

// Badge colour of the state, R, G, B, A.
BadgeColour tray_badge_colour(const TrayState& state);

std::string tray_status_text(const TrayState& state);

// The status text with " · workers paused" when the workers are paused and
// something runs.
std::string tray_status_line(const TraySnapshot& snapshot);

// "Pelkrow: {status line}".
std::string tray_tooltip(const TraySnapshot& snapshot);

// True when the tray must be redrawn to show `next` after `shown`.
bool tray_snapshot_changed(const TraySnapshot& shown, const TraySnapshot& next);

}  // namespace pelkrow
