#pragma once
#include "shell/tray/tray_start.hpp"

namespace pelkrow {

// Makes the tray item as a StatusNotifierItem through libayatana-appindicator:
// the icon is a PNG file in a private folder, the menu a GTK menu, and the
// tooltip text goes to the item's title. Fails only when the item cannot be
// made at all; a desktop without a tray host still gets one. Main thread,
// after GTK is initialised.
TrayItemResult make_indicator_tray(NewTrayItem item);

}  // namespace pelkrow
