#pragma once
#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>

namespace pelkrow::bundle {

// One file compiled into the executable, keyed by its URL path ("/index.html").
// `data` is what the build stored: a raw brotli stream, or the plain bytes for
// tables made with `embed --raw`.
struct EmbeddedFile {
  std::string_view key;
  const unsigned char* data;
  std::size_t size;
};

// Entries sorted by key, byte for byte (the generator sorts them and checks it
// at compile time).
using EmbeddedTable = std::span<const EmbeddedFile>;

// The entry whose key equals `key` exactly (case and all), or null.
inline const EmbeddedFile* find_file(EmbeddedTable table, std::string_view key) {
  auto it = std::lower_bound(table.begin(), table.end(), key,
                             [](const EmbeddedFile& f, std::string_view k) { return f.key < k; });
  if (it == table.end() || it->key != key) return nullptr;
  return &*it;
}

// Generated at build time from the console's build output and bundle/icons.
EmbeddedTable console_files();
EmbeddedTable icon_files();

}  // namespace pelkrow::bundle
