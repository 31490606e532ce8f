#pragma once
// Shared by the updater's suites: temporary folders, real minisign keys, a
// real HTTPS server with a throwaway certificate authority, and archives.

#include "shell/supervisor/tests/test_support.hpp"  // TempDir, write_file, read_text

#include <filesystem>
#include <string>
#include <vector>

namespace pelkrow::test {

// Runs a program and gives its exit status; its output goes to the test log.
int run(const std::vector<std::string>& args);

// A key pair made by the minisign tool, without a password.
struct MinisignPair {
  std::filesystem::path public_file, secret_file;
  std::string public_text;  // the .pub file's content
};
MinisignPair make_minisign_pair(const std::filesystem::path& dir, const std::string& name);

// Two key pairs made once per test process: the build's own and another.
struct TestKeys {
  TempDir dir;
  MinisignPair ours, theirs;
};
const TestKeys& test_keys();

// The .minisig text of `file` signed with `pair` (prehashed unless `legacy`).
std::string minisign_sign(const MinisignPair& pair, const std::filesystem::path& file,
                          const std::string& trusted_comment, bool legacy = false);

// Serves `root` over HTTPS on 127.0.0.1 (see https_server.py) with a
// certificate of a throwaway authority made once per test process.
class HttpsServer {
 public:
  explicit HttpsServer(std::filesystem::path root);
  ~HttpsServer();
  unsigned port() const { return port_; }
  std::string url(const std::string& path) const;  // https://127.0.0.1:<port>/<path>
  static std::string ca_file();

 private:
  int pid_ = -1;
  int stdin_fd_ = -1;
  unsigned port_ = 0;
};

// One archive entry for make_tar.
struct TarEntry {
  enum class Kind { File, Dir, Symlink, Hardlink, CharDevice, Fifo };
  Kind kind = Kind::File;
  std::string name;
  std::string data;    // file content, or the link's target
  unsigned mode = 0644;
};
// A gzip-compressed tar archive of `entries`, names written as given.
std::string make_tar(const std::vector<TarEntry>& entries);

}  // namespace pelkrow::test
