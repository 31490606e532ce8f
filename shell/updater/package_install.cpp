#include "shell/updater/package_install.hpp"

#include "shell/common/paths.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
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

namespace {

struct OwnedFd {
  explicit OwnedFd(int opened) : fd(opened) {}
  int fd;
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  ~OwnedFd() {
    if (fd >= 0) ::close(fd);
  }
};

// What one path of the package must be once unpacked, as the archive says.
struct Expected {
  enum class Kind { Folder, File, Link } kind = Kind::Folder;
  std::string name;  // as the archive names it, for messages
  std::uint64_t size = 0;
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  std::string target;  // a link's
};
// Keyed by the relative path, parts joined by "/".
using Contents = std::map<std::string, Expected>;

std::string key_of(const std::vector<std::string>& parts) {
  std::string key;
  for (const auto& part : parts) key += (key.empty() ? "" : "/") + part;
  return key;
}

// The writer's error, with the system's reason when it gives one.
std::string write_error(archive* out) {
  const char* text = archive_error_string(out);
  std::string error = text ? text : "write failed";
  if (const int code = archive_errno(out); code > 0 && error.find(std::strerror(code)) == std::string::npos)
    error += " (" + std::string(std::strerror(code)) + ")";
  return error;
}

// Feeds `count` zero bytes (a hole the writer leaves unwritten) to `hash`.
void hash_zeros(crypto_hash_sha256_state& hash, std::uint64_t count) {
  static const unsigned char zeros[64 * 1024] = {};
  while (count > 0) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof zeros));
    crypto_hash_sha256_update(&hash, zeros, n);
    count -= n;
  }
}

// Unpacks into `into`, every write checked, and notes in `contents` what each
// path must hold: the digest of each file is taken of the bytes read from the
// (signed) archive, so the tree can be checked against them before it is used.
std::optional<std::string> unpack_into(std::string_view bytes, const fs::path& into, const UnpackLimits& limits,
                                       Contents& contents) {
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
    Expected expected{Expected::Kind::Folder, name};
    if (hardlink) {
      auto target = safe_parts(hardlink);
      if (!target || target->empty())
        return "the package holds a link that leaves its folder: " + entry_text(name);
      // Only to a file unpacked before: a second name for a link could
      // carry that link's relative target to another folder.
      const fs::path existing = joined(into, *target);
      struct stat seen{};
      const auto linked = contents.find(key_of(*target));
      if (::lstat(existing.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode) || linked == contents.end() ||
          linked->second.kind != Expected::Kind::File)
        return "the package holds a hard link to something other than a file: " + entry_text(name);
      expected = linked->second;
      expected.name = name;
      archive_entry_set_hardlink(entry, existing.c_str());
      // A second name carries no bytes of its own: with a size, the writer
      // would open the file again and cut it to that size.
      archive_entry_set_size(entry, 0);
    } else if (type == AE_IFLNK) {
      const char* target = archive_entry_symlink(entry);
      if (!target || !link_stays_inside(*parts, target))
        return "the package holds a link that leaves its folder: " + entry_text(name);
      expected.kind = Expected::Kind::Link;
      expected.target = target;
    } else if (type == AE_IFREG) {
      expected.kind = Expected::Kind::File;
    } else if (type != AE_IFDIR) {
      return "the package holds a device or special file: " + entry_text(name);
    }
    const auto declared = static_cast<std::uint64_t>(std::max<la_int64_t>(archive_entry_size(entry), 0));
    if (type == AE_IFREG && !hardlink) {
      total += declared;
      if (total > limits.max_total_bytes)
        return "the package unpacks to more than " + std::to_string(limits.max_total_bytes) + " bytes";
    }
    // Nothing in the app folder is writable by group or others.
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
    archive_entry_set_pathname(entry, joined(into, *parts).c_str());

    // Any write that reports less than full success fails the install: the
    // writer reports a failed data write (a full disk) only as a warning.
    if (archive_write_header(out, entry) != ARCHIVE_OK)
      return "the package does not unpack at " + entry_text(name) + ": " + write_error(out);
    if (type == AE_IFREG && !hardlink) {
      crypto_hash_sha256_state hash;
      crypto_hash_sha256_init(&hash);
      std::uint64_t end = 0;  // of the data hashed so far
      const void* block = nullptr;
      std::size_t size = 0;
      la_int64_t offset = 0;
      for (;;) {
        const int r = archive_read_data_block(in, &block, &size, &offset);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_WARN)
          return "the package does not unpack at " + entry_text(name) + ": " + archive_error_string(in);
        if (offset < 0 || static_cast<std::uint64_t>(offset) < end)
          return "the package does not unpack at " + entry_text(name) + ": its data overlaps";
        if (static_cast<std::uint64_t>(offset) + size > limits.max_total_bytes)
          return "the package unpacks to more than " + std::to_string(limits.max_total_bytes) + " bytes";
        if (archive_write_data_block(out, block, size, offset) != ARCHIVE_OK)
          return "the package does not unpack at " + entry_text(name) + ": " + write_error(out);
        hash_zeros(hash, static_cast<std::uint64_t>(offset) - end);
        crypto_hash_sha256_update(&hash, static_cast<const unsigned char*>(block), size);
        end = static_cast<std::uint64_t>(offset) + size;
      }
      // The writer extends a file whose data ends early to its size.
      if (end > declared)
        return "the package does not unpack at " + entry_text(name) + ": it holds more data than its size";
      hash_zeros(hash, declared - end);
      crypto_hash_sha256_final(&hash, expected.digest.data());
      expected.size = declared;
    }
    if (archive_write_finish_entry(out) != ARCHIVE_OK)
      return "the package does not unpack at " + entry_text(name) + ": " + write_error(out);

    // Folders the writer made on the way are expected too.
    for (std::size_t n = 1; n < parts->size(); ++n) {
      std::vector<std::string> above(parts->begin(), parts->begin() + static_cast<std::ptrdiff_t>(n));
      contents.try_emplace(key_of(above), Expected{Expected::Kind::Folder, key_of(above)});
    }
    contents.insert_or_assign(key_of(*parts), std::move(expected));
  }
  if (entries == 0) return std::string("the package is an empty archive");
  if (archive_write_close(out) != ARCHIVE_OK)
    return "the package does not unpack: " + write_error(out);
  return std::nullopt;
}

std::optional<std::string> sync_folder(const fs::path& folder) {
  const OwnedFd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
  if (dir.fd < 0 || ::fsync(dir.fd) != 0) return "cannot sync " + display_text(folder) + ": " + std::strerror(errno);
  return std::nullopt;
}

// Checks every path under `root` against `contents` (each file's size and
// digest, each link's target, nothing more and nothing missing) and writes
// each file and folder to disk, so that what is swapped in is what was signed.
std::optional<std::string> check_and_sync(const fs::path& root, const Contents& contents) {
  std::error_code ec;
  std::size_t found = 0;
  std::vector<fs::path> folders;
  std::vector<unsigned char> buffer(256 * 1024);
  fs::recursive_directory_iterator it(root, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path path = it->path();
    const std::string key = path.lexically_relative(root).generic_string();
    const auto wanted = contents.find(key);
    if (wanted == contents.end())
      return "the unpacked folder holds " + entry_text(key) + ", which the package does not";
    const Expected& expected = wanted->second;
    const std::string name = entry_text(expected.name);
    ++found;
    struct stat seen{};
    if (::lstat(path.c_str(), &seen) != 0)
      return "the unpacked " + name + " cannot be read: " + std::strerror(errno);
    if (expected.kind == Expected::Kind::Folder) {
      if (!S_ISDIR(seen.st_mode)) return "the unpacked " + name + " is not the package's folder";
      folders.push_back(path);
    } else if (expected.kind == Expected::Kind::Link) {
      std::error_code link_ec;
      if (!S_ISLNK(seen.st_mode) || fs::read_symlink(path, link_ec).string() != expected.target || link_ec)
        return "the unpacked link " + name + " differs from the package";
    } else {
      if (!S_ISREG(seen.st_mode)) return "the unpacked " + name + " is not the package's file";
      const OwnedFd file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
      const int fd = file.fd;
      if (fd < 0) return "the unpacked " + name + " cannot be read: " + std::strerror(errno);
      crypto_hash_sha256_state hash;
      crypto_hash_sha256_init(&hash);
      std::uint64_t size = 0;
      for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) != 0;) {
        if (n < 0) {
          if (errno == EINTR) continue;
          return "the unpacked " + name + " cannot be read: " + std::strerror(errno);
        }
        crypto_hash_sha256_update(&hash, buffer.data(), static_cast<std::size_t>(n));
        size += static_cast<std::uint64_t>(n);
      }
      if (size != expected.size)
        return "the unpacked file " + name + " has " + std::to_string(size) + " bytes, not the package's " +
               std::to_string(expected.size);
      std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
      crypto_hash_sha256_final(&hash, digest.data());
      if (digest != expected.digest) return "the unpacked file " + name + " differs from the package";
      if (::fsync(fd) != 0) return "cannot sync the unpacked " + name + ": " + std::strerror(errno);
    }
  }
  if (ec) return "the unpacked folder cannot be read: " + ec.message();
  if (found != contents.size()) {
    for (const auto& [key, expected] : contents)
      if (!fs::exists(fs::symlink_status(root / key, ec)))
        return "the package's " + entry_text(expected.name) + " is missing after unpacking";
    return std::string("the unpacked folder does not match the package");
  }
  // Deepest first, the folder itself last: each entry is on disk before
  // the folder that names it.
  folders.push_back(root);
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
    if (auto error = sync_folder(*folder)) return error;
  return std::nullopt;
}

// What install_package requires of an unpacked package beyond its entries.
std::optional<std::string> check_app_folder(const fs::path& folder) {
  struct stat program{};
  const fs::path program_path = folder / kAppProgramName;
  if (::lstat(program_path.c_str(), &program) != 0 || !S_ISREG(program.st_mode) ||
      (program.st_mode & S_IXUSR) == 0)
    return "the package holds no " + std::string(kAppProgramName) + " program";
  // Without its marker the new folder could never be replaced by a later update.
  struct stat marker{};
  if (::lstat((folder / kAppFolderMarker).c_str(), &marker) != 0 || !S_ISREG(marker.st_mode))
    return "the package holds no " + std::string(kAppFolderMarker) + " marker";
  return std::nullopt;
}

// Unpacks, checks the tree against the archive, syncs it and checks that it
// is an app folder: everything an install does before its swap.
std::optional<std::string> stage_package(std::string_view archive, const fs::path& into, const UnpackLimits& limits,
                                         const InstallHooks& hooks) {
  Contents contents;
  if (auto error = unpack_into(archive, into, limits, contents)) return error;
  if (hooks.after_unpack) hooks.after_unpack(into);
  if (auto error = check_and_sync(into, contents)) return error;
  return check_app_folder(into);
}

}  // namespace

std::optional<std::string> unpack_package(std::string_view bytes, const fs::path& into,
                                          const UnpackLimits& limits) {
  Contents contents;
  if (auto error = unpack_into(bytes, into, limits, contents)) return error;
  return check_and_sync(into, contents);
}

std::optional<std::string> check_update_package(std::string_view archive, const UnpackLimits& limits) {
  if (sodium_init() < 0) return std::string("the random source did not start");
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) return "no folder for temporary files: " + ec.message();
  const fs::path scratch = base / ("pelkrow-package-check-" + random_suffix());
  if (::mkdir(scratch.c_str(), 0700) != 0)
    return "cannot make " + display_text(scratch) + ": " + std::strerror(errno);
  auto error = stage_package(archive, scratch, limits, {});
  fs::remove_all(scratch, ec);
  return error;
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
                                           const UnpackLimits& limits, const InstallHooks& hooks) {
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

  if (auto error = stage_package(archive, staging, limits, hooks)) return give_up(*error);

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
  // The new version's files are on disk already; this keeps its name.
  (void)sync_folder(parent);
  return std::nullopt;
}

}  // namespace pelkrow
