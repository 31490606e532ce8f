// The update manifest reader. A manifest that reads has a semantic version
// and a package (URL and signature text) under every platform it names.
#include "shell/updater/manifest.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto read = pelkrow::read_update_manifest(bytes);
  if (const auto* error = std::get_if<std::string>(&read)) {
    if (error->empty()) std::abort();  // a refusal always says why
    return 0;
  }
  const auto& manifest = std::get<pelkrow::UpdateManifest>(read);
  if (!pelkrow::parse_semver(manifest.version)) std::abort();
  // Every text came out of the input, so none can be longer than it.
  for (const auto& [name, entry] : manifest.platforms)
    if (name.size() > size || entry.url.size() > size || entry.signature.size() > size) std::abort();
  return 0;
}
