// The reader of the Supervisor's discovery file.
#include "shell/supervisor/discovery.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)pelkrow::parse_discovery(bytes);
  (void)pelkrow::trim_unicode_space(bytes);
  return 0;
}
