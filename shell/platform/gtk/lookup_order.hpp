#pragma once

#include <string>
#include <string_view>

namespace pelkrow {

// The full path of the object loaded into this process whose file name is
// `file_name` (a library's soname, as "libc.so.6"); empty when none is.
std::string loaded_library_path(std::string_view file_name);

// The web engine links libraries that resolve tens of thousands of references
// to their own symbols through the loader's search list; found deep in that
// list, each lookup first walks every library loaded before them, some 40 ms
// of a start-up. The program itself is linked with them first; this gives the
// engine's own processes (started by the engine from this one) the same order
// by preloading the very files already loaded here. The names come from the
// build; a preload list the user set is left as it is.
void look_up_engine_libraries_first();

}  // namespace pelkrow
