/*
 * Converts the map of window states to and from one JSON object keyed by window label. Loading is
 * lenient: text that cannot be read or parsed yields an empty map, and a bad entry is dropped
 * while its neighbours are kept. Saving fills a temporary file and then renames it over the
 * target, so a failed write leaves the earlier states in place.
 */
#include "shell/platform/gtk/window_state.hpp"

#include "shell/common/files.hpp"

#include <boost/json.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

namespace pelkrow {
namespace json = boost::json;

namespace {

std::optional<int> int_member(const json::object& o, const char* key) {
  auto* v = o.if_contains(key);
  if (!v || !v->is_int64()) return std::nullopt;
  auto n = v->as_int64();
  // Checked while still 64 bits wide, so the cast cannot lose anything: 100000 passes, 100001 is
  // refused.
  if (n < -100000 || n > 100000) return std::nullopt;
  return static_cast<int>(n);
}

}  // namespace

WindowStates load_window_states(const std::filesystem::path& file) {
  WindowStates states;
  const auto text = read_whole_file(file);
  if (!text) return states;
  std::error_code ec;
  json::value root = json::parse(*text, ec);
  if (ec || !root.is_object()) return states;
  for (const auto& [label, entry] : root.as_object()) {
    if (!entry.is_object()) continue;
    const auto& o = entry.as_object();
    auto x = int_member(o, "x"), y = int_member(o, "y");
    auto w = int_member(o, "width"), h = int_member(o, "height");
    if (!x || !y || !w || !h || *w <= 0 || *h <= 0) continue;
    bool maximized = false;
    // A missing or non-boolean flag counts as false and does not cost the window its position and
    // size.
    if (auto* m = o.if_contains("maximized"); m && m->is_bool()) maximized = m->as_bool();
    states[std::string(label)] = SavedWindowState{*x, *y, *w, *h, maximized};
  }
  return states;
}

std::optional<std::string> save_window_states(const std::filesystem::path& file,
                                              const WindowStates& states) {
  json::object root;
  for (const auto& [label, s] : states) {
    root[label] = json::object{{"x", s.x},
                               {"y", s.y},
                               {"width", s.width},
                               {"height", s.height},
                               {"maximized", s.maximized}};
  }
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return ec.message();
  // Appending to the full path keeps both names in one folder, so the rename need not cross
  // filesystems.
  auto temp = file;
  temp += ".tmp";
  if (!write_whole_file(temp, json::serialize(root))) return "cannot write " + temp.string();
  std::filesystem::rename(temp, file, ec);
  if (ec) return ec.message();
  return std::nullopt;
}

}  // namespace pelkrow
