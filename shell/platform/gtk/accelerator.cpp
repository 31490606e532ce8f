/*
 * Translates an accelerator by splitting it at the plus signs: the last part is the key, the ones
 * before it are modifiers. Modifiers match in any letter case and keep their order. An unknown
 * modifier, an empty key or unsupported punctuation gives no result.
 */
#include "shell/platform/gtk/accelerator.hpp"

#include <cctype>
#include <vector>

namespace pelkrow {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, hence the cast to unsigned char.
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<std::string> gtk_accelerator_text(std::string_view accelerator) {
  std::vector<std::string_view> parts;
  // "CmdOrCtrl++" names the plus key itself.
  bool plus_key = accelerator.size() >= 2 && accelerator.substr(accelerator.size() - 2) == "++";
  // "CmdOrCtrl++" becomes "CmdOrCtrl+", which splits into "CmdOrCtrl" and an empty part; that part
  // is then set to "+", giving "<Control>plus".
  if (plus_key) accelerator.remove_suffix(1);
  while (true) {
    auto plus = accelerator.find('+');
    if (plus == std::string_view::npos) {
      parts.push_back(accelerator);
      break;
    }
    parts.push_back(accelerator.substr(0, plus));
    accelerator.remove_prefix(plus + 1);
  }
  if (plus_key) parts.back() = "+";
  if (parts.empty() || parts.back().empty()) return std::nullopt;
  std::string modifiers;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    auto m = lower(parts[i]);
    if (m == "cmdorctrl" || m == "commandorcontrol" || m == "ctrl" || m == "control")
      modifiers += "<Control>";
    else if (m == "alt" || m == "option")
      modifiers += "<Alt>";
    else if (m == "shift")
      modifiers += "<Shift>";
    else if (m == "super" || m == "meta")
      modifiers += "<Super>";
    else
      return std::nullopt;
  }
  std::string key(parts.back());
  // Longer key names such as "F5" pass through unchanged and unchecked.
  if (key.size() == 1) {
    if (!std::isalnum(static_cast<unsigned char>(key[0]))) {
      if (key == "+") key = "plus";
      else if (key == "-") key = "minus";
      else if (key == "=") key = "equal";
      else if (key == ",") key = "comma";
      else if (key == ".") key = "period";
      else return std::nullopt;
    } else {
      key = lower(key);
    }
  }
  return modifiers + key;
}

}  // namespace pelkrow
