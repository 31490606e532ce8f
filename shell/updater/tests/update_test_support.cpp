/*
 * Runs the real minisign, bash and python3 tools as child processes and builds tar archives in
 * memory, so the updater is tested against genuine signatures, certificates and packages. Every
 * tool goes through spawn: run waits for it at once, while HttpsServer keeps it alive and holds
 * the pipe that ends it. The certificate authority and the two key pairs are made on first use and
 * then shared by the whole process. A tool that fails during setup throws.
 */
#include "shell/updater/tests/update_test_support.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <spawn.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pelkrow::test {

namespace fs = std::filesystem;

namespace {

// Starts a program without waiting; the caller must reap the pid. A null pointer connects that
// stream to /dev/null, otherwise the caller gets the parent's end of a pipe and must close it.
// Standard error is inherited, so a tool's messages still show.
int spawn(const std::vector<std::string>& args, int* stdin_fd, int* stdout_fd) {
  std::vector<char*> argv;
  // argv borrows the strings of args, which must stay unchanged until the program has started.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1};
  if (stdin_fd) {
    // Close-on-exec keeps the parent's end out of every child; the dup2 copy loses the flag and
    // survives. If another child inherited the write end, the HTTPS server would not see its input
    // close.
    if (::pipe2(in_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  if (stdout_fd) {
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (stdin_fd) {
    ::close(in_pipe[0]);
    *stdin_fd = in_pipe[1];
  }
  // The parent must drop its copy of the write end, or a read would not reach the end of the
  // output when the child exits.
  if (stdout_fd) {
    ::close(out_pipe[1]);
    *stdout_fd = out_pipe[0];
  }
  if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
  return pid;
}

// The static holder keeps the folder until the process ends. If the script fails, the exception
// leaves dir uninitialized and the next call tries again.
const fs::path& ca_dir() {
  static const fs::path dir = [] {
    static TempDir holder;
    const fs::path out = holder.path() / "ca";
    if (run({"bash", PELKROW_UPDATER_TESTS_DIR "/make-test-ca.sh", out.string()}) != 0)
      throw std::runtime_error("make-test-ca.sh failed");
    return out;
  }();
  return dir;
}

}  // namespace

int run(const std::vector<std::string>& args) {
  const int pid = spawn(args, nullptr, nullptr);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // An exit status of 3 gives 3; a program killed by a signal gives -1, so callers that test for 0
  // treat both as failure.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

MinisignPair make_minisign_pair(const fs::path& dir, const std::string& name) {
  MinisignPair pair{dir / (name + ".pub"), dir / (name + ".key"), {}};
  if (run({"minisign", "-G", "-W", "-f", "-p", pair.public_file.string(), "-s",
           pair.secret_file.string()}) != 0)
    throw std::runtime_error("minisign -G failed");
  pair.public_text = read_text(pair.public_file);
  return pair;
}

const TestKeys& test_keys() {
  static const std::unique_ptr<TestKeys> keys = [] {
    auto made = std::make_unique<TestKeys>();
    made->ours = make_minisign_pair(made->dir.path(), "ours");
    made->theirs = make_minisign_pair(made->dir.path(), "theirs");
    return made;
  }();
  return *keys;
}

// Works only with keys made without a password: the tool's input is /dev/null, so it could not
// answer a prompt. The signature is written beside the file, as its name plus ".minisig".
std::string minisign_sign(const MinisignPair& pair, const fs::path& file,
                          const std::string& trusted_comment, bool legacy) {
  const fs::path out = file.string() + ".minisig";
  std::vector<std::string> args{"minisign", "-S", "-s", pair.secret_file.string(), "-m", file.string(),
                                "-x", out.string(), "-t", trusted_comment};
  if (legacy) args.push_back("-l");
  if (run(args) != 0) throw std::runtime_error("minisign -S failed");
  return read_text(out);
}

HttpsServer::HttpsServer(fs::path root) {
  int out = -1;
  const auto& ca = ca_dir();
  pid_ = spawn({"python3", PELKROW_UPDATER_TESTS_DIR "/https_server.py", root.string(),
                (ca / "server.pem").string(), (ca / "server.key").string()},
               &stdin_fd_, &out);
  std::string line;
  // The script's first output line is its port, and reading up to the newline also waits until it
  // has been printed. "40123" gives 40123; if the script dies first, the empty line gives 0 and
  // the constructor throws.
  char c;
  while (::read(out, &c, 1) == 1 && c != '\n') line += c;
  ::close(out);
  port_ = static_cast<unsigned>(std::atoi(line.c_str()));
  if (port_ == 0) throw std::runtime_error("the HTTPS server did not start");
}

HttpsServer::~HttpsServer() {
  ::close(stdin_fd_);  // the server ends when its input closes
  // The wait comes after the close: the other way round it would block on a server whose input is
  // still open.
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

std::string HttpsServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

std::string HttpsServer::ca_file() { return (ca_dir() / "ca.pem").string(); }

std::string make_tar(const std::vector<TarEntry>& entries) {
  std::string bytes;
  archive* a = archive_write_new();
  archive_write_add_filter_gzip(a);
  archive_write_set_format_pax_restricted(a);
  archive_write_open(
      a, &bytes, nullptr,
      [](archive*, void* user, const void* buffer, std::size_t length) -> la_ssize_t {
        // The callback has no captures, so it can serve as a C function pointer; the string
        // arrives through the user pointer. Returning the full length tells libarchive that
        // everything was taken.
        static_cast<std::string*>(user)->append(static_cast<const char*>(buffer), length);
        return static_cast<la_ssize_t>(length);
      },
      nullptr);
  for (const auto& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_perm(entry, e.mode);
    switch (e.kind) {
      case TarEntry::Kind::File:
        archive_entry_set_filetype(entry, AE_IFREG);
        // The size belongs in the header, so it is set before archive_write_header; libarchive
        // writes no more content than it announces.
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
        break;
      case TarEntry::Kind::Dir: archive_entry_set_filetype(entry, AE_IFDIR); break;
      case TarEntry::Kind::Symlink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.data.c_str());
        break;
      case TarEntry::Kind::Hardlink:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, e.data.c_str());
        break;
      case TarEntry::Kind::CharDevice:
        archive_entry_set_filetype(entry, AE_IFCHR);
        archive_entry_set_rdev(entry, makedev(1, 3));
        break;
      case TarEntry::Kind::Fifo: archive_entry_set_filetype(entry, AE_IFIFO); break;
    }
    archive_write_header(a, entry);
    // Only a file with content has a body. For links, data is the target and is already in the
    // header.
    if (e.kind == TarEntry::Kind::File && !e.data.empty()) archive_write_data(a, e.data.data(), e.data.size());
    archive_entry_free(entry);
  }
  // Closing flushes the last compressed block and the gzip trailer into bytes, so it must come
  // before the return.
  archive_write_close(a);
  archive_write_free(a);
  return bytes;
}

}  // namespace pelkrow::test
