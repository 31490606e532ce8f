/*
 * Parses one complete JSON document into a json::value, refusing objects with a repeated key and
 * text left over after the document. The parser calls the handler as it reads: finished values go
 * on a stack, and closing an array or object folds its elements into one value, so a successful
 * parse leaves a single value to release. A second function turns a value's type into words for
 * messages.
 */
#include "shell/updater/strict_json.hpp"

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/value_stack.hpp>

#include <set>
#include <vector>

namespace pelkrow {

namespace {

namespace json = boost::json;
using boost::system::error_code;

// Builds the value like Boost.JSON's own parser, and keeps the keys of every
// open object to refuse a repeated one (the library would keep the last).
class StrictHandler {
 public:
  // -1 becomes the largest size_t, so the handler sets no size limits of its own; nesting is
  // bounded by max_depth instead.
  static constexpr std::size_t max_array_size = -1;
  static constexpr std::size_t max_object_size = -1;
  static constexpr std::size_t max_string_size = -1;
  static constexpr std::size_t max_key_size = -1;

  json::value_stack stack;
  // One set per open object, innermost last, so {"a":{"a":1}} passes while {"a":1,"a":2} is
  // refused.
  std::vector<std::set<std::string, std::less<>>> keys;
  std::string problem;

  bool on_document_begin(error_code&) {
    stack.reset();
    return true;
  }
  bool on_document_end(error_code&) { return true; }
  bool on_object_begin(error_code&) {
    keys.emplace_back();
    return true;
  }
  bool on_object_end(std::size_t n, error_code&) {
    keys.pop_back();
    stack.push_object(n);
    return true;
  }
  bool on_array_begin(error_code&) { return true; }
  bool on_array_end(std::size_t n, error_code&) {
    stack.push_array(n);
    return true;
  }
  bool on_key_part(json::string_view s, std::size_t, error_code&) {
    stack.push_chars(s);
    key_.append(s.data(), s.size());
    return true;
  }
  bool on_key(json::string_view s, std::size_t, error_code& ec) {
    key_.append(s.data(), s.size());
    if (!keys.back().insert(key_).second) {
      problem = "duplicate field `" + key_ + "`";
      ec = json::error::syntax;
      return false;
    }
    key_.clear();
    stack.push_key(s);
    return true;
  }
  bool on_string_part(json::string_view s, std::size_t, error_code&) {
    stack.push_chars(s);
    return true;
  }
  bool on_string(json::string_view s, std::size_t, error_code&) {
    stack.push_string(s);
    return true;
  }
  // Pieces of a number need no keeping: the final number callback brings the converted value.
  bool on_number_part(json::string_view, error_code&) { return true; }
  bool on_int64(std::int64_t i, json::string_view, error_code&) {
    stack.push_int64(i);
    return true;
  }
  bool on_uint64(std::uint64_t u, json::string_view, error_code&) {
    stack.push_uint64(u);
    return true;
  }
  bool on_double(double d, json::string_view, error_code&) {
    stack.push_double(d);
    return true;
  }
  bool on_bool(bool b, error_code&) {
    stack.push_bool(b);
    return true;
  }
  bool on_null(error_code&) {
    stack.push_null();
    return true;
  }
  bool on_comment_part(json::string_view, error_code&) { return true; }
  bool on_comment(json::string_view, error_code&) { return true; }

 private:
  std::string key_;
};

}  // namespace

std::variant<json::value, std::string> parse_strict_json(std::string_view bytes,
                                                         std::size_t max_depth) {
  json::parse_options options;
  options.max_depth = max_depth;
  json::basic_parser<StrictHandler> parser{options};
  error_code ec;
  const std::size_t used = parser.write_some(false, bytes.data(), bytes.size(), ec);
  if (ec) {
    // A repeated key reaches the parser only as a generic syntax error, so the handler's own text
    // takes precedence.
    const auto& problem = parser.handler().problem;
    return problem.empty() ? ec.message() : problem;
  }
  // With `more` false, a document cut short is already an error above; here a whole one was read,
  // but input such as `{} x` still has text behind it.
  if (used != bytes.size()) return std::string("trailing characters");
  return parser.handler().stack.release();
}

std::string json_kind(const json::value& value) {
  switch (value.kind()) {
    case json::kind::null: return "null";
    case json::kind::bool_: return "a boolean";
    // Signed and unsigned share one name, while 1.0 is stored as a double and so is not called an
    // integer.
    case json::kind::int64:
    case json::kind::uint64: return "an integer";
    case json::kind::double_: return "a floating point number";
    case json::kind::string: return "a string";
    case json::kind::array: return "an array";
    case json::kind::object: return "an object";
  }
  return "a value";
}

}  // namespace pelkrow
