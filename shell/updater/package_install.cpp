#include "shell/updater/package_install.hpp"

#include "shell/common/paths.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace pelkrow {

namespace fs = std::filesystem;

namespace {

struct ReadDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteDeleter {
  void operator()(archive* a) const { archive_write_free(a); }
};

// The parts of a relative entry name, "." and empty parts dropped; nothing
// for an absolute name or one with a ".." part.
std::optional<std::vector<std::string>> safe_parts(std::string_view name) {
  if (name.empty() || name.front() == '/') return std::nullopt;
  std::vector<std::string> parts;
  while (!name.empty()) {
    auto at = name.find('/');
    auto part = name.substr(0, at);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") parts.emplace_back(part);
    if (at == std::string_view::npos) break;
    name.remove_prefix(at + 1);
  }
  return parts;
}

// True when a link at `parts` pointing at `target` stays inside the folder.
// ".." may only lead the target: after a name it would step out of wherever
// that name, itself perhaps a link, points (a link to "." then ".." leaves).
bool link_stays_inside(const std::vector<std::string>& parts, std::string_view target) {
  if (target.empty() || target.front() == '/') return false;
  std::size_t depth = parts.size() - 1;  // folders above the link, inside
  bool named = false;
  while (!target.empty()) {
    auto cut = target.find('/');
    auto part = target.substr(0, cut);
    if (part == "..") {
      if (named || depth == 0) return false;
      --depth;
    } else if (!part.empty() && part != ".") {
      named = true;
    }
    if (cut == std::string_view::npos) break;
    target.remove_prefix(cut + 1);
  }
  return true;
}

fs::path joined(const fs::path& into, const std::vector<std::string>& parts) {
  fs::path path = into;
  for (const auto& part : parts) path /= part;
  return path;
}

std::string entry_text(std::string_view name) { return "\"" + utf8_lossy(name) + "\""; }

std::string random_suffix() {
  unsigned char bytes[6];
  randombytes_buf(bytes, sizeof bytes);
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

}  // namespace

std::optional<std::string> unpack_package(std::string_view bytes, const fs::path& into,
                                          const UnpackLimits& limits) {
  std::unique_ptr<archive, ReadDeleter> reader(archive_read_new());
  std::unique_ptr<archive, WriteDeleter> writer(archive_write_disk_new());
  if (!reader || !writer) return std::string("the archive library did not start");
  archive* in = reader.get();
  archive* out = writer.get();
  archive_read_support_filter_gzip(in);
  archive_read_support_filter_xz(in);
  archive_read_support_filter_zstd(in);
  archive_read_support_format_tar(in);
  // Modes and times as packed; never owners, set-id bits or writes through links.
  archive_write_disk_set_options(out, ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                                          ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                          ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  if (archive_read_open_memory(in, bytes.data(), bytes.size()) != ARCHIVE_OK)
    return "the package is not an archive: " + std::string(archive_error_string(in));

  std::uint64_t total = 0, entries = 0;
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(in, &entry);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN)
      return "the package does not unpack: " + std::string(archive_error_string(in));
    if (++entries > limits.max_entries)
      return "the package holds more than " + std::to_string(limits.max_entries) + " entries";

    const char* raw_name = archive_entry_pathname(entry);
    const std::string name = raw_name ? raw_name : "";
    auto parts = safe_parts(name);
    if (!parts) return "the package holds an entry outside its folder: " + entry_text(name);
    const auto type = archive_entry_filetype(entry);
    const char* hardlink = archive_entry_hardlink(entry);
    if (parts->empty()) {
      if (type == AE_IFDIR) continue;  // the folder itself
      return "the package holds an entry without a name";
    }
    if (hardlink) {
      auto target = safe_parts(hardlink);
      if (!target || target->empty())
        return "the package holds a link that leaves its folder: " + entry_text(name);
      // Only to a file unpacked before: a second name for a link could
      // carry that link's relative target to another folder.
      const fs::path existing = joined(into, *target);
      struct stat seen{};
      if (::lstat(existing.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode))
        return "the package holds a hard link to something other than a file: " + entry_text(name);
      archive_entry_set_hardlink(entry, existing.c_str());
    } else if (type == AE_IFLNK) {
      const char* target = archive_entry_symlink(entry);
      if (!target || !link_stays_inside(*parts, target))
        return "the package holds a link that leaves its folder: " + entry_text(name);
    } else if (type != AE_IFREG && type != AE_IFDIR) {
      return "the package holds a device or special file: " + entry_text(name);
    }
    if (type == AE_IFREG) {
      total += static_cast<std::uint64_t>(std::max<la_int64_t>(archive_entry_size(entry), 0));
      if (total > limits.max_total_bytes)
        return "the package unpacks to more than " + std::to_string(limits.max_total_bytes) + " bytes";
    }
    // Nothing in the app folder is writable by group or others.
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
    archive_entry_set_pathname(entry, joined(into, *parts).c_str());

    if (archive_write_header(out, entry) < ARCHIVE_WARN)
      return "the package does not unpack at " + entry_text(name) + ": " + archive_error_string(out);
    if (type == AE_IFREG && !hardlink) {
      const void* block = nullptr;
      std::size_t size = 0;
      la_int64_t offset = 0;
      std::uint64_t written = 0;
      for (;;) {
        const int r = archive_read_data_block(in, &block, &size, &offset);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_WARN)
          return "the package does not unpack at " + entry_text(name) + ": " + archive_error_string(in);
        written += size;
        if (written > limits.max_total_bytes)
          return "the package unpacks to more than " + std::to_string(limits.max_total_bytes) + " bytes";
        if (archive_write_data_block(out, block, size, offset) < ARCHIVE_WARN)
          return "the package does not unpack at " + entry_text(name) + ": " + archive_error_string(out);
      }
    }
    if (archive_write_finish_entry(out) < ARCHIVE_WARN)
      return "the package does not unpack at " + entry_text(name) + ": " + archive_error_string(out);
  }
  if (entries == 0) return std::string("the package is an empty archive");
  if (archive_write_close(out) < ARCHIVE_WARN)
    return "the package does not unpack: " + std::string(archive_error_string(out));
  return std::nullopt;
}

fs::path previous_folder_of(const fs::path& app_folder) {
  return app_folder.parent_path() / (app_folder.filename().string() + ".previous");
}

std::optional<std::string> install_blocker(const fs::path& app_folder_in) {
  std::error_code ec;
  const fs::path app_folder = fs::canonical(app_folder_in, ec);
  if (ec || !fs::is_directory(app_folder))
    return "the app folder " + display_text(app_folder_in) + " is not there";
  if (!fs::is_regular_file(app_folder / kAppFolderMarker, ec))
    return "the program does not run from an installed app folder (" + display_text(app_folder) +
           " holds no " + std::string(kAppFolderMarker) + ")";
  const fs::path parent = app_folder.parent_path();
  if (::access(parent.c_str(), W_OK | X_OK) != 0 || ::access(app_folder.c_str(), W_OK) != 0)
    return "the app folder " + display_text(app_folder) + " is not writable (" +
           std::strerror(errno) + "); install the update with the tool that installed the app";
  return std::nullopt;
}

namespace {

// A staging folder and the lock that tells the other instances it is in use.
struct Staging {
  fs::path path;
  int fd = -1;
  ~Staging() {
    if (fd >= 0) ::close(fd);  // releases the lock
  }
};

// Removes the staging folders of installs cut short (their process ended
// while unpacking). A folder whose lock is held belongs to an install that
// runs now, in another instance, and is left alone.
void remove_stale_staging(const fs::path& parent, const std::string& prefix) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(parent, ec)) {
    if (entry.path().filename().string().rfind(prefix, 0) != 0) continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      std::error_code ignored;
      fs::remove_all(entry.path(), ignored);
    }
    ::close(fd);
  }
}

// Makes and locks a fresh staging folder. A folder that a clean-up in another
// instance removed between its making and its locking is made again.
std::variant<std::unique_ptr<Staging>, std::string> make_staging(const fs::path& parent,
                                                                 const std::string& prefix) {
  std::string last_error = "no attempt";
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto staging = std::make_unique<Staging>();
    staging->path = parent / (prefix + random_suffix());
    if (::mkdir(staging->path.c_str(), 0755) != 0)
      return "cannot make the staging folder " + display_text(staging->path) + ": " + std::strerror(errno);
    staging->fd = ::open(staging->path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat seen{};
    if (staging->fd >= 0 && ::flock(staging->fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(staging->fd, &seen) == 0 &&
        seen.st_nlink > 0)
      return staging;
    last_error = "the staging folder " + display_text(staging->path) + " was taken away";
  }
  return last_error;
}

}  // namespace

std::optional<std::string> install_package(const fs::path& app_folder_in, std::string_view archive,
                                           const UnpackLimits& limits) {
  if (auto blocked = install_blocker(app_folder_in)) return blocked;
  std::error_code ec;
  const fs::path app_folder = fs::canonical(app_folder_in, ec);
  if (ec) return "the app folder " + display_text(app_folder_in) + " is not there";
  const fs::path parent = app_folder.parent_path();
  if (sodium_init() < 0) return std::string("the random source did not start");

  const std::string staging_prefix = "." + app_folder.filename().string() + ".staging-";
  remove_stale_staging(parent, staging_prefix);
  auto made = make_staging(parent, staging_prefix);
  if (auto* error = std::get_if<std::string>(&made)) return *error;
  const auto held = std::move(std::get<std::unique_ptr<Staging>>(made));
  const fs::path staging = held->path;
  auto give_up = [&](std::string reason) -> std::optional<std::string> {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    return reason;
  };

  if (auto error = unpack_package(archive, staging, limits)) return give_up(*error);
  struct stat program{};
  const fs::path program_path = staging / kAppProgramName;
  if (::lstat(program_path.c_str(), &program) != 0 || !S_ISREG(program.st_mode) ||
      (program.st_mode & S_IXUSR) == 0)
    return give_up("the package holds no " + std::string(kAppProgramName) + " program");
  // Without its marker the new folder could never be replaced by a later update.
  struct stat marker{};
  if (::lstat((staging / kAppFolderMarker).c_str(), &marker) != 0 || !S_ISREG(marker.st_mode))
    return give_up("the package holds no " + std::string(kAppFolderMarker) + " marker");

  // After the swap the old version carries the staging name: locked as well,
  // so that no clean-up elsewhere takes it before it becomes the older copy.
  Staging old_version{app_folder, ::open(app_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (old_version.fd >= 0) (void)::flock(old_version.fd, LOCK_EX | LOCK_NB);
  if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, app_folder.c_str(), RENAME_EXCHANGE) != 0)
    return give_up("cannot swap in the new version: " + std::string(std::strerror(errno)));
  // The swap is done; only now does the older copy make way. Should the old
  // version not take its name, it stays under the staging name: still
  // intact, and the new one is in place.
  const fs::path previous = previous_folder_of(app_folder);
  fs::remove_all(previous, ec);
  (void)::rename(staging.c_str(), previous.c_str());
  return std::nullopt;
}

}  // namespace pelkrow
