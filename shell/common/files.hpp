#pragma once
// Whole-file reads and writes through close-on-exec descriptors, so a child
// started meanwhile on another thread never inherits one.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pelkrow {

// The file's bytes; nothing when it cannot be opened or read.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

// The same for a regular file only: a folder, FIFO or device gives nothing,
// and the call never waits for a writer.
std::optional<std::string> read_regular_file(const std::filesystem::path& path);

// Replaces the file's content (created with mode 0644 when missing); false on any failure.
bool write_whole_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace pelkrow
