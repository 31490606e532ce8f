#include "shell/window/same_origin.hpp"

#include <gtest/gtest.h>

namespace pelkrow {
namespace {

TEST(SameOrigin, ComparesSchemeHostAndEffectivePort) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"http://127.0.0.1:4100/", "http://127.0.0.1:4100/#/inbox", true},
      {"http://127.0.0.1:4100/__pelkrow/session?nonce=ab", "http://127.0.0.1:4100/other?q=1#x", true},
      {"http://127.0.0.1:4100/", "http://127.0.0.1:4101/", false},
      {"http://127.0.0.1:4100/", "https://127.0.0.1:4100/", false},
      {"http://127.0.0.1:4100/", "http://localhost:4100/", false},
      {"http://example.com/", "http://example.com:80/a", true},
      {"https://example.com:443/", "https://example.com/", true},
      {"https://example.com:8443/", "https://example.com/", false},
      {"HTTP://Example.COM/", "http://example.com/", true},
      {"mailto:someone@example.com", "mailto:other@example.com", true},
      {"mailto:someone@example.com", "http://127.0.0.1:4100/", false},
      {"about:blank", "http://127.0.0.1:4100/", false},
      {"custom://host/", "custom://host:1/", false},
      {"custom://host/a", "custom://host/b", true},
      {"not a url", "not a url", false},
      {"", "http://127.0.0.1:4100/", false},
  };
  for (const auto& c : cases) {
    // The streamed pair names the failing row, since all rows share these two lines.
    EXPECT_EQ(same_origin(c.a, c.b), c.same) << c.a << " vs " << c.b;
    EXPECT_EQ(same_origin(c.b, c.a), c.same) << c.b << " vs " << c.a;
  }
}

}  // namespace
}  // namespace pelkrow
