// The notification endpoint's body reader and its text clipping.
#include "shell/server/notify/notify.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  if (auto note = pelkrow::read_notification(json)) {
    (void)pelkrow::clip_text(note->title, 120);
    (void)pelkrow::clip_text(note->body, 300);
  }
  (void)pelkrow::clip_text(json, 5);
  return 0;
}
