/*
 * Runs a function in a forked child and brings its text back through a pipe, so changes to user,
 * limits or mounts end with the child. The child leaves through _exit, which skips the test
 * process's exit handlers.
 */
#include "shell/updater/tests/without_write_rights.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelkrow::test {

namespace {

std::string in_child(bool switch_to_nobody, const std::function<std::string()>& fn) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    // The group goes first: after setuid the process may no longer change it.
    if (switch_to_nobody && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    const std::string text = fn();
    (void)!::write(pipe_fds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string text;
  char buf[512];
  // Reads to the end before waiting, since a text larger than the pipe would block the child.
  for (ssize_t n; child > 0 && (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) text.append(buf, std::size_t(n));
  ::close(pipe_fds[0]);
  int status = 0;
  if (child > 0) ::waitpid(child, &status, 0);
  return child > 0 ? text : "no child";
}

}  // namespace

std::string in_child_process(const std::function<std::string()>& fn) { return in_child(false, fn); }

std::string as_nobody(const std::function<std::string()>& fn) { return in_child(true, fn); }

std::string without_write_rights(const std::filesystem::path& folder, const std::function<std::string()>& fn) {
  // Root ignores the folder's mode bits, so it has to switch user instead.
  const bool root = ::geteuid() == 0;
  if (!root) ::chmod(folder.c_str(), 0555);
  std::string text = in_child(root, fn);
  if (!root) ::chmod(folder.c_str(), 0755);
  return text;
}

}  // namespace pelkrow::test
