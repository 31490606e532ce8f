// pelkrow-bench-headers: the time to build the Supervisor's request headers from a
// page head with 30,000 headers (all names distinct, and 1,000 names each 30
// times interleaved). Prints figures; asserts nothing.
#include "shell/server/proxy/forward.hpp"

#include <chrono>
#include <iostream>

using namespace pelkrow;

double time_ms(const RequestHead& head) {
  auto start = std::chrono::steady_clock::now();
  auto out = upstream_headers(head, "127.0.0.1:4317", "bench-token");
  auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (out.begin() == out.end()) std::cerr << "no headers\n";
  return ms;
}

int main() {
  RequestHead distinct, repeated;
  for (int i = 0; i < 30000; ++i) distinct.insert("x-h" + std::to_string(i), "v");
  for (int round = 0; round < 30; ++round)
    for (int i = 0; i < 1000; ++i) repeated.insert("x-h" + std::to_string(i), std::to_string(round));
  std::cout << "30,000 headers to the Supervisor: " << time_ms(distinct) << " ms all names distinct, "
            << time_ms(repeated) << " ms 1,000 names x 30 interleaved (reference 2,200 ms before)\n";
}
