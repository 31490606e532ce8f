#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace pelkrow::test {

// A fresh folder under the system's temp folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void write_file(const std::filesystem::path& path, const std::string& content);
std::string read_text(const std::filesystem::path& path);

// Makes `root` look like a source checkout (both marker files).
void make_checkout(const std::filesystem::path& root);

// Sets an environment variable for one scope, restoring the old value after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);  // value nullptr: unset
  ~ScopedEnv();

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

// Polls `ready` every 50 ms for up to `seconds`; true once it held.
bool wait_until(const std::function<bool()>& ready, double seconds);

}  // namespace pelkrow::test
