/*
 * Parses a body into a JSON tree, picks one value out of it and checks its type without
 * converting. An object body is then scanned a second time by a counting handler, because the tree
 * has already dropped repeats by the time it exists. The array form skips that scan and ignores
 * the name. The public readers differ just in the member name and expected type they pass down,
 * and a failure at any step comes back as an empty optional.
 */
#include "shell/tray/supervisor_records.hpp"

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include <string>

namespace pelkrow {
namespace {

namespace json = boost::json;

// Counts how often `name` is a member of the top-level object. A parsed
// json::value keeps only the last of repeated members, so repetition is seen
// here, on the token stream.
class MemberCounter {
 public:
  // The parser requires these four limits of its handler; the largest size_t leaves sizes
  // unrestricted here.
  static constexpr std::size_t max_array_size = std::size_t(-1);
  static constexpr std::size_t max_object_size = std::size_t(-1);
  static constexpr std::size_t max_string_size = std::size_t(-1);
  static constexpr std::size_t max_key_size = std::size_t(-1);

  explicit MemberCounter(std::string_view name) : name_(name) {}
  std::size_t count() const { return count_; }

  bool on_document_begin(json::error_code&) { return true; }
  bool on_document_end(json::error_code&) { return true; }
  bool on_array_begin(json::error_code&) { return enter(false); }
  bool on_array_end(std::size_t, json::error_code&) { return leave(); }
  bool on_object_begin(json::error_code&) { return enter(true); }
  bool on_object_end(std::size_t, json::error_code&) { return leave(); }
  bool on_string_part(json::string_view, std::size_t, json::error_code&) { return true; }
  bool on_string(json::string_view, std::size_t, json::error_code&) { return true; }
  // A key may arrive in pieces, for example when it contains an escape, so the pieces are gathered
  // until on_key delivers the last one. Comparing a single piece could miss a match.
  bool on_key_part(json::string_view s, std::size_t, json::error_code&) {
    if (at_top_member()) key_.append(s.data(), s.size());
    return true;
  }
  bool on_key(json::string_view s, std::size_t, json::error_code&) {
    if (at_top_member()) {
      key_.append(s.data(), s.size());
      if (key_ == name_) ++count_;
      // Must be emptied even after a mismatch, or the next key would be appended to this one.
      key_.clear();
    }
    return true;
  }
  bool on_number_part(json::string_view, json::error_code&) { return true; }
  bool on_int64(std::int64_t, json::string_view, json::error_code&) { return true; }
  bool on_uint64(std::uint64_t, json::string_view, json::error_code&) { return true; }
  bool on_double(double, json::string_view, json::error_code&) { return true; }
  bool on_bool(bool, json::error_code&) { return true; }
  bool on_null(json::error_code&) { return true; }
  bool on_comment_part(json::string_view, json::error_code&) { return true; }
  bool on_comment(json::string_view, json::error_code&) { return true; }

 private:
  // The kind of the outermost container is noted before the depth rises. In
  // {"engaged":{"engaged":1}} the outer key is seen at depth 1 and counted, the inner one at depth
  // 2 and skipped, giving 1.
  bool enter(bool object) {
    if (depth_ == 0) top_is_object_ = object;
    ++depth_;
    return true;
  }
  bool leave() {
    --depth_;
    return true;
  }
  bool at_top_member() const { return depth_ == 1 && top_is_object_; }

  // A view, so the caller's name must outlive the parser.
  std::string_view name_;
  std::string key_;
  std::size_t depth_ = 0;
  bool top_is_object_ = false;
  std::size_t count_ = 0;
};

std::size_t top_level_occurrences(std::string_view body, std::string_view name) {
  json::basic_parser<MemberCounter> parser(json::parse_options{}, name);
  json::error_code ec;
  // The false says that no more input follows, so a body that ends early is an error and yields 0.
  parser.write_some(false, body.data(), body.size(), ec);
  return ec ? 0 : parser.handler().count();
}

// The value of the one member `name`, from the object form or the
// single-entry array form.
std::optional<json::value> read_member(std::string_view body, std::string_view name) {
  json::error_code ec;
  json::value doc = json::parse(json::string_view(body.data(), body.size()), ec);
  if (ec) return std::nullopt;
  if (auto* object = doc.if_object()) {
    // Zero and repeated occurrences both stop here: {"engaged":true,"engaged":true} counts 2 and
    // gives nothing, although the tree holds a usable value.
    if (top_level_occurrences(body, name) != 1) return std::nullopt;
    auto* member = object->if_contains(json::string_view(name.data(), name.size()));
    if (!member) return std::nullopt;
    return std::move(*member);
  }
  if (auto* array = doc.if_array()) {
    if (array->size() != 1) return std::nullopt;
    return std::move((*array)[0]);
  }
  return std::nullopt;
}

std::optional<bool> read_bool_member(std::string_view body, std::string_view name) {
  auto value = read_member(body, name);
  if (!value || !value->is_bool()) return std::nullopt;
  return value->get_bool();
}

}  // namespace

std::optional<bool> read_stop_all_engaged(std::string_view body) {
  return read_bool_member(body, "engaged");
}

// Entries are counted whatever their type. An empty array gives 0, which callers can tell apart
// from nothing, the result for an unreadable body.
std::optional<std::uint64_t> read_approval_count(std::string_view body) {
  auto value = read_member(body, "approvals");
  if (!value || !value->is_array()) return std::nullopt;
  return static_cast<std::uint64_t>(value->get_array().size());
}

std::optional<bool> read_workers_all_paused(std::string_view body) {
  return read_bool_member(body, "allPaused");
}

}  // namespace pelkrow
