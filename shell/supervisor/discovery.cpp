/*
 * Finds a running Supervisor from two files in a home folder: supervisor.json, which holds url,
 * pid and version, and token. read_discovery checks them in order and gives nothing at the first
 * failure: the JSON must parse, the url must be absolute, the process must be alive and the token
 * must pass through utf8_lossy unchanged. Parsing is streamed into a handler that stores just the
 * wanted members and words its own errors, which parse_discovery prefers to the parser's.
 * discover_in packs the lookup into a callable that reads the files afresh on each call.
 */
#include "shell/supervisor/discovery.hpp"

#include "shell/common/files.hpp"

#include "shell/common/paths.hpp"
#include "shell/supervisor/endpoint.hpp"

#include <boost/json/basic_parser_impl.hpp>
#include <boost/url/parse.hpp>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <optional>
#include <signal.h>

namespace pelkrow {

namespace {

namespace json = boost::json;
using boost::system::error_code;

// Collects the three members of a Discovery while the SAX parser walks the text.
// Only the top level is looked at; nested values of ignored members are skipped.
class DiscoveryHandler {
 public:
  // The parser requires these limits from its handler; -1 converts to the largest size, so none
  // applies in practice.
  static constexpr std::size_t max_array_size = -1;
  static constexpr std::size_t max_object_size = -1;
  static constexpr std::size_t max_string_size = -1;
  static constexpr std::size_t max_key_size = -1;

  // An empty optional means "not seen yet"; both the duplicate check and the missing-field errors
  // rely on that.
  std::optional<std::string> url, version;
  std::optional<std::uint64_t> pid;
  std::string problem;
  bool array_form = false;

  bool on_document_begin(error_code&) { return true; }
  bool on_document_end(error_code&) { return true; }

  bool on_array_begin(error_code& ec) {
    // A nested container is checked before depth_ rises, because the check needs the depth of its
    // parent.
    if (depth_ == 0) array_form = true;
    else if (!enter_container(ec)) return false;
    ++depth_;
    return true;
  }
  bool on_array_end(std::size_t n, error_code& ec) {
    --depth_;
    // Catches arrays that are too short, such as "invalid length 2, expected 3 values"; a fourth
    // value has already failed as Slot::Extra.
    if (depth_ == 0 && n != 3) return fail(ec, "invalid length " + std::to_string(n) + ", expected 3 values");
    return true;
  }
  bool on_object_begin(error_code& ec) {
    if (depth_ > 0 && !enter_container(ec)) return false;
    ++depth_;
    return true;
  }
  bool on_object_end(std::size_t, error_code&) {
    --depth_;
    return true;
  }

  // The parser may deliver a key in pieces, with the last one going to on_key, so both append to
  // key_.
  bool on_key_part(json::string_view s, std::size_t, error_code&) {
    if (depth_ == 1) key_.append(s.data(), s.size());
    return true;
  }
  bool on_key(json::string_view s, std::size_t, error_code& ec) {
    if (depth_ != 1) return true;
    key_.append(s.data(), s.size());
    slot_ = Slot::Ignored;
    if (key_ == "url") slot_ = Slot::Url;
    else if (key_ == "pid") slot_ = Slot::Pid;
    else if (key_ == "version") slot_ = Slot::Version;
    // Unknown keys may repeat; a wanted one may not, even with the same value.
    const bool repeated = (slot_ == Slot::Url && url) || (slot_ == Slot::Pid && pid) ||
                          (slot_ == Slot::Version && version);
    if (repeated) return fail(ec, "duplicate field `" + key_ + "`");
    key_.clear();
    return true;
  }

  bool on_string_part(json::string_view s, std::size_t, error_code&) {
    if (depth_ == 1) text_.append(s.data(), s.size());
    return true;
  }
  bool on_string(json::string_view s, std::size_t, error_code& ec) {
    // Strings inside ignored containers stop here. So does a bare top-level string, which
    // parse_discovery then reports as a missing url.
    if (depth_ != 1) return true;
    text_.append(s.data(), s.size());
    std::string value = std::move(text_);
    // A moved-from string has unspecified content, so it is emptied before the next value appends
    // to it.
    text_.clear();
    switch (current_slot()) {
      case Slot::Url: url = std::move(value); return true;
      case Slot::Version: version = std::move(value); return true;
      case Slot::Pid: return fail(ec, "invalid type: string, expected an unsigned integer");
      case Slot::Ignored: return true;
      case Slot::Extra: return fail(ec, "trailing values in array");
    }
    return true;
  }

  bool on_number_part(json::string_view, error_code&) { return true; }
  bool on_int64(std::int64_t i, json::string_view, error_code& ec) {
    // The parser reports integers that fit in int64 here and larger ones through on_uint64;
    // non-negative values from both meet in unsigned_value.
    if (i < 0) return scalar(ec, "a negative integer");
    return unsigned_value(static_cast<std::uint64_t>(i), ec);
  }
  bool on_uint64(std::uint64_t u, json::string_view, error_code& ec) { return unsigned_value(u, ec); }
  bool on_double(double, json::string_view, error_code& ec) { return scalar(ec, "a floating point number"); }
  bool on_bool(bool, error_code& ec) { return scalar(ec, "a boolean"); }
  bool on_null(error_code& ec) { return scalar(ec, "null"); }
  bool on_comment_part(json::string_view, error_code&) { return true; }
  bool on_comment(json::string_view, error_code&) { return true; }

 private:
  enum class Slot { Url, Pid, Version, Ignored, Extra };

  // Which member the value now being read belongs to.
  Slot current_slot() {
    if (!array_form) return slot_;
    // In array form each call uses up a position, so it must be called exactly once per top-level
    // value; a second call would shift the members after it.
    const std::size_t index = array_index_++;
    return index == 0 ? Slot::Url : index == 1 ? Slot::Pid : index == 2 ? Slot::Version : Slot::Extra;
  }

  bool enter_container(error_code& ec) {
    if (depth_ != 1) return true;
    const Slot slot = current_slot();
    // The contents of an ignored container need no further care: they lie deeper than 1, where the
    // value callbacks do nothing.
    if (slot == Slot::Ignored) return true;
    if (slot == Slot::Extra) return fail(ec, "trailing values in array");
    return fail(ec, "invalid type: a container for a member");
  }

  bool unsigned_value(std::uint64_t u, error_code& ec) {
    if (depth_ != 1) return true;
    const Slot slot = current_slot();
    // pid is the one member that takes an integer; url and version refuse it.
    if (slot == Slot::Pid) {
      pid = u;
      return true;
    }
    if (slot == Slot::Ignored) return true;
    return fail(ec, slot == Slot::Extra ? "trailing values in array" : "invalid type: integer, expected a string");
  }

  bool scalar(error_code& ec, const char* what) {
    if (depth_ != 1) return true;
    const Slot slot = current_slot();
    // None of these kinds fits a wanted member, so they pass just for ignored ones.
    if (slot == Slot::Ignored) return true;
    return fail(ec, slot == Slot::Extra ? std::string("trailing values in array")
                                        : std::string("invalid type: ") + what);
  }

  bool fail(error_code& ec, std::string text) {
    problem = std::move(text);
    // Any error code stops the parser; the useful wording is in problem.
    ec = json::error::syntax;
    return false;
  }

  int depth_ = 0;
  Slot slot_ = Slot::Ignored;
  std::size_t array_index_ = 0;
  std::string key_, text_;
};

// The code point of the UTF-8 sequence starting at s[i] and its length. A
// sequence cut off by the end of the text reads as its first byte alone (not
// white space), so invalid text is never read past its end.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t& len) {
  // Needs i < s.size().
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) { len = 1; return c; }
  len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  if (len > s.size() - i) {
    len = 1;
    return 0xFFFD;
  }
  // The mask strips the length bits of the first byte: C2 A0 has len 2, so C2 & 1F = 02, and (02
  // << 6) | 20 = A0, a no-break space.
  char32_t cp = c & (0xFF >> (len + 1));
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return cp;
}

bool is_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

}  // namespace

std::variant<Discovery, std::string> parse_discovery(std::string_view bytes) {
  json::basic_parser<DiscoveryHandler> parser{json::parse_options{}};
  error_code ec;
  // false says that no more input follows, so a document cut short is an error here rather than a
  // pause.
  const std::size_t used = parser.write_some(false, bytes.data(), bytes.size(), ec);
  auto& h = parser.handler();
  if (ec) return h.problem.empty() ? ec.message() : h.problem;
  if (used != bytes.size()) return std::string("trailing characters");
  if (!h.url) return std::string("missing field `url`");
  if (!h.pid) return std::string("missing field `pid`");
  if (!h.version) return std::string("missing field `version`");
  return Discovery{std::move(*h.url), *h.pid, std::move(*h.version)};
}

bool process_alive(std::uint64_t pid) {
  // kill() reads 0 as the caller's own process group, so it must not get that far.
  if (pid == 0 || pid > 4294967295ULL) return false;
  // pid_t is signed: ids beyond its range cannot name a process (and kill() would
  // read them as process groups).
  if (pid > static_cast<std::uint64_t>(INT32_MAX)) return false;
  const auto id = static_cast<pid_t>(pid);
  // Signal 0 checks for existence without sending anything; EPERM means that the process exists
  // but belongs to someone else.
  if (::kill(id, 0) != 0 && errno != EPERM) return false;
  // kill() also succeeds on a zombie: an ended process nobody has reaped yet.
  const auto stat = read_whole_file("/proc/" + std::to_string(pid) + "/stat");
  if (!stat || stat->empty()) return true;  // no /proc: trust kill()
  const std::string_view line(*stat);
  // The state letter follows the parenthesised command name, which may itself hold ")". In "7 (a)
  // b) Z 1" the last ")" is at 7, so the letter is at 9.
  const auto close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return true;
  return line[close + 2] != 'Z';
}

std::string trim_unicode_space(std::string_view s) {
  std::size_t begin = 0, end = s.size();
  while (begin < end) {
    std::size_t len = 0;
    if (!is_white_space(decode_at(s, begin, len))) break;
    begin += len;
  }
  while (end > begin) {
    // Steps back over continuation bytes to the start of the last character. For "ab" followed by
    // E3 80 80, start goes from 4 to 2, the bytes decode to U+3000 and end becomes 2.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t len = 0;
    if (!is_white_space(decode_at(s, start, len))) break;
    end = start;
  }
  return std::string(s.substr(begin, end - begin));
}

std::optional<SupervisorEndpoint> read_discovery(const std::filesystem::path& home) {
  const auto bytes = read_whole_file(home / "supervisor.json");
  if (!bytes) return std::nullopt;
  auto parsed = parse_discovery(*bytes);
  auto* discovery = std::get_if<Discovery>(&parsed);
  if (!discovery) return std::nullopt;
  if (!boost::urls::parse_absolute_uri(discovery->url)) return std::nullopt;
  // A file left behind by a Supervisor that has ended counts as no Supervisor.
  if (!process_alive(discovery->pid)) return std::nullopt;
  const auto token = read_whole_file(home / "token");
  if (!token || utf8_lossy(*token) != *token) return std::nullopt;
  // Trimming drops the line break that a text file often ends with.
  return SupervisorEndpoint{std::move(discovery->url), trim_unicode_space(*token)};
}

DiscoverSupervisor discover_in(std::filesystem::path home) {
  // The callable owns its copy of the path, so it may outlive the caller's.
  return [home = std::move(home)] { return read_discovery(home); };
}

}  // namespace pelkrow
