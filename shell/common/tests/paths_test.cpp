/*
 * Feeds valid and broken UTF-8 to the lossy conversion and compares the exact bytes that come
 * back.
 */
#include "shell/common/paths.hpp"

#include <gtest/gtest.h>

namespace pelkrow {
namespace {

TEST(Utf8Lossy, ReplacesEveryInvalidSequence) {
  struct Case { std::string in, out; };
  // A cut-off but valid start such as E2 82 gives one replacement character; ED A0 80 gives three,
  // since A0 cannot follow ED.
  const Case cases[] = {
      {"plain/ascii", "plain/ascii"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xC3", "\xEF\xBF\xBD"},                    // truncated at the end
      {"\xE2\x82" "x", "\xEF\xBF\xBD" "x"},        // truncated in the middle
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},    // overlong
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_lossy(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace pelkrow
