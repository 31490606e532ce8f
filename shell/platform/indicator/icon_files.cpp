/*
 * Turns tray images into PNG files that another process can pick up by name. A uniquely named
 * folder is made first and noted for removal at exit; each image is then encoded in memory, stored
 * under a numbered name, and the oldest file dropped once more than two exist. Both the destructor
 * and the exit handler remove the folder, ignoring errors, so the later one may find it gone. The
 * exit list is shared between instances under a mutex, while an instance's counter and file list
 * have no lock.
 */
#include "shell/platform/indicator/icon_files.hpp"

#include "shell/common/paths.hpp"

#include <png.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pelkrow {

std::optional<std::string> encode_png(const TrayImage& image) {
  // libpng gets a bare pointer, so the buffer must match the dimensions exactly: 2 by 2 needs 16
  // bytes, and 15 are refused.
  if (image.width == 0 || image.height == 0 ||
      image.pixels.size() != std::size_t(image.width) * image.height * 4)
    return std::nullopt;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // Without a buffer this call only works out the size; the second one fills the buffer and sets
  // size to the bytes used.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr))
    return std::nullopt;
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr))
    return std::nullopt;
  out.resize(size);
  return out;
}

namespace {

std::filesystem::path base_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    std::error_code ec;
    if (std::filesystem::is_directory(runtime, ec)) return runtime;
  }
  std::error_code ec;
  auto temp = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : temp;
}

bool write_whole_file(const std::filesystem::path& path, const std::string& bytes) {
  // O_EXCL: never write through a name someone else put there.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += std::size_t(n);
  }
  // Closing can still report a write error, so its result counts too.
  return ::close(fd) == 0;
}

// The tray lives until the process ends and is rarely destroyed before; its
// folder is removed at exit all the same.
std::mutex exit_cleanup_mutex;
std::vector<std::filesystem::path> folders_to_remove;

void remove_folders_at_exit() {
  std::lock_guard lock(exit_cleanup_mutex);
  for (const auto& folder : folders_to_remove) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
}

void remove_at_exit(const std::filesystem::path& folder) {
  std::lock_guard lock(exit_cleanup_mutex);
  // The list never shrinks, so it is empty just for the first folder and the handler is registered
  // once.
  if (folders_to_remove.empty()) std::atexit(remove_folders_at_exit);
  folders_to_remove.push_back(folder);
}

}  // namespace

std::unique_ptr<TrayIconFiles> TrayIconFiles::create(std::string& error) {
  std::string pattern = (base_folder() / "pelkrow-tray-XXXXXX").string();
  // mkdtemp overwrites the X characters in place, so it needs a writable, null-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkdtemp makes the folder with mode 0700.
  if (!::mkdtemp(buffer.data())) {
    error = "cannot make a folder for the tray icon (" + display_text(pattern) + "): " + std::strerror(errno);
    return nullptr;
  }
  remove_at_exit(buffer.data());
  return std::unique_ptr<TrayIconFiles>(new TrayIconFiles(buffer.data()));
}

TrayIconFiles::~TrayIconFiles() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

TrayIconFiles::Written TrayIconFiles::write(const TrayImage& image) {
  auto png = encode_png(image);
  if (!png) return {{}, "the tray image cannot be encoded"};
  // The number moves on even when the write fails, so a retry does not meet a name that O_EXCL
  // would refuse.
  std::string name = "pelkrow-tray-" + std::to_string(next_++);
  auto path = folder_ / (name + ".png");
  if (!write_whole_file(path, *png)) return {{}, "cannot write " + display_text(path)};
  written_.push_back(path);
  while (written_.size() > 2) {
    std::error_code ignored;
    std::filesystem::remove(written_.front(), ignored);
    written_.pop_front();
  }
  return {std::move(name), {}};
}

}  // namespace pelkrow
