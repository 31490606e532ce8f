// The embedded file lookup for any request path: plan, percent-decoding,
// fallbacks, decompression and typing (over the bundle's fixture table).
#include "bundle/file_lookup.hpp"
#include "bundle/mime.hpp"

#include <cstddef>
#include <cstdint>

namespace pelkrow::bundle {
EmbeddedTable fixture_files();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  (void)pelkrow::bundle::lookup_file(pelkrow::bundle::fixture_files(), path);
  (void)pelkrow::bundle::mime_type(path, path);
  return 0;
}
