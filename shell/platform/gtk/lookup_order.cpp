/*
 * Turns a build-time list of library names into a preload list of full paths: each name is looked
 * up among the objects the dynamic linker has loaded now, the paths found are joined with colons,
 * and names not found are dropped.
 */
#include "shell/platform/gtk/lookup_order.hpp"

#include "shell/common/own_environment.hpp"

#include <link.h>

namespace pelkrow {

namespace {

struct Search {
  std::string_view file_name;
  std::string path;
};

int match_object(dl_phdr_info* info, size_t, void* data) {
  auto& search = *static_cast<Search*>(data);
  const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
  const auto slash = path.rfind('/');
  // The whole last path component must match, so "libc.so" does not find "/lib/libc.so.6"; the
  // main program's empty name has no slash and is passed over.
  if (slash == std::string_view::npos || path.substr(slash + 1) != search.file_name) return 0;
  search.path = std::string(path);
  return 1;
}

}  // namespace

std::string loaded_library_path(std::string_view file_name) {
  Search search{file_name, {}};
  if (!file_name.empty()) dl_iterate_phdr(match_object, &search);
  return search.path;
}

void look_up_engine_libraries_first() {
#ifdef PELKROW_LOOKUP_FIRST_LIBRARIES
  std::string preload;
  std::string_view names = PELKROW_LOOKUP_FIRST_LIBRARIES;
  while (!names.empty()) {
    const auto end = names.find(':');
    const auto path = loaded_library_path(names.substr(0, end));
    if (!path.empty()) preload += (preload.empty() ? "" : ":") + path;
    names = end == std::string_view::npos ? std::string_view{} : names.substr(end + 1);
  }
  if (!preload.empty()) set_own_environment("LD_PRELOAD", preload.c_str());
#endif
}

}  // namespace pelkrow
