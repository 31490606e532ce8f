# Writes the desktop entry at install time with Exec naming the installed
# program by its absolute path. In: desktop_source, desktop_target,
# desktop_program. The path is quoted the way desktop entries quote an Exec
# argument (\ " ` $ escaped inside the quotes, % doubled), then written as a
# string value (each \ doubled once more).
string(REPLACE "\\" "\\\\" exec "${desktop_program}")
foreach(special "\"" "`" "$")
  string(REPLACE "${special}" "\\${special}" exec "${exec}")
endforeach()
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" exec "\"${exec}\"")
if(NOT IS_ABSOLUTE "${desktop_program}")
  message(FATAL_ERROR "the desktop entry must name the program by an absolute path, not ${desktop_program}")
endif()
if(desktop_program MATCHES "[\n\r]")
  message(FATAL_ERROR "the install prefix holds a line break: no desktop entry can name it")
endif()
file(READ "${desktop_source}" entry)
string(REPLACE "\nExec=pelkrow-desktop\n" "\nExec=${exec}\n" entry "${entry}")
message(STATUS "Installing: ${desktop_target}")
file(WRITE "${desktop_target}" "${entry}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${desktop_target}")
