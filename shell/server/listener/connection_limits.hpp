#pragma once
// Bounds on what one page connection may hold: a request head is small and
// arrives at once from a browser, so a head that is large or slow is refused
// before it can pin memory or descriptors.
#include <chrono>
#include <cstdint>

namespace pelkrow {

struct ConnectionLimits {
  // The largest request head (request line and every header line). Well under
  // the HTTP layer's 64 KiB limit on one header field, which would otherwise
  // end the process; over it the server answers 431 and closes.
  std::uint32_t head_size = 64 * 1024;
  // From the first byte of a request head to its end.
  std::chrono::steady_clock::duration head_time = std::chrono::seconds(30);
  // A kept-alive connection with no request in flight is closed after this
  // quiet time; browsers open a new one when they need it.
  std::chrono::steady_clock::duration idle_time = std::chrono::seconds(300);
};

}  // namespace pelkrow
