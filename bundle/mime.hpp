#pragma once
#include <optional>
#include <string_view>

namespace pelkrow::bundle {

// The type that the file's leading bytes announce, from a short ordered table
// of common signatures; nothing when no signature matches.
std::optional<std::string_view> sniff_mime(std::string_view bytes);

// The type for the text after the last "." of `path`.
std::string_view mime_for_extension(std::string_view path);

// The type served for an embedded file: its signature first (not for ".svg"
// paths, and a "text/plain" match does not count), else its path's extension.
std::string_view mime_type(std::string_view bytes, std::string_view path);

}  // namespace pelkrow::bundle
