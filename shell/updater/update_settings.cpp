/*
 * Checks the build's updater entry and the user's config.toml, and turns an endpoint template plus
 * a channel into an https URL. Expected failures travel as values: a variant holds either the
 * result or a message, and the caller tests which. Templates leave updater_settings_from_config
 * unparsed; endpoint_for_channel fills in the channel and judges the address. A bad [updates]
 * table costs the user only a log line, because the defaults take its place.
 */
#include "shell/updater/update_settings.hpp"

#include "shell/common/log.hpp"
#include "shell/common/paths.hpp"
#include "shell/supervisor/discovery.hpp"

#include <boost/url/parse.hpp>

// toml++ is compiled into this file, with the TOML 1.1 additions on (inline
// tables over several lines, trailing commas, \e and \xHH escapes, times
// without seconds); the shared library Debian ships has them off.
#define TOML_HEADER_ONLY 1
#define TOML_ENABLE_UNRELEASED_FEATURES 1
#include <toml++/toml.h>

#include <fstream>
#include <iterator>
#include <optional>

namespace pelkrow {

namespace {

std::string position(const toml::source_position& at) {
  return " at line " + std::to_string(at.line) + ", column " + std::to_string(at.column);
}

std::string toml_kind(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "an array";
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a floating point number";
    case toml::node_type::boolean: return "a boolean";
    case toml::node_type::date: return "a date";
    case toml::node_type::time: return "a time";
    case toml::node_type::date_time: return "a date-time";
    default: return "nothing";
  }
}

std::string invalid_type(const toml::node& node, std::string_view expected) {
  return "invalid type: " + toml_kind(node) + ", expected " + std::string(expected) +
         position(node.source().begin);
}

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty: it would match at every position and the loop would
// not end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::optional<std::string> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

// The view points at a string literal, so it stays valid for as long as the caller keeps it.
std::string_view channel_word(UpdateChannel channel) {
  return channel == UpdateChannel::Beta ? "beta" : "stable";
}

std::variant<std::vector<std::string>, std::string> updater_settings_from_config(
    const boost::json::object& plugin_settings) {
  auto entry = plugin_settings.find("updater");
  if (entry == plugin_settings.end())
    return "this build has no updater key (build with " + std::string(kUpdaterPrivateKeyVariable) +
           " and " + std::string(kUpdaterPublicKeyVariable) + ")";
  const auto* updater = entry->value().if_object();
  const boost::json::value* pubkey = updater ? updater->if_contains("pubkey") : nullptr;
  // A non-null pubkey implies a non-null `updater`, which is why `updater` is used below without
  // another test.
  if (!pubkey || !pubkey->is_string() ||
      trim_unicode_space(std::string_view(pubkey->as_string())).empty())
    return std::string("the build's updater config has no public key");
  std::vector<std::string> templates;
  if (const auto* endpoints = updater->if_contains("endpoints"); endpoints && endpoints->is_array())
    for (const auto& item : endpoints->as_array())
      if (item.is_string()) templates.emplace_back(item.as_string());
  if (templates.empty()) return std::string("the build's updater config has no endpoint");
  return templates;
}

// All or nothing: the first wrong value ends the parse with a message, and settings read before it
// are dropped. Keys other than `channel` and `check` are ignored.
std::variant<UpdateSettings, std::string> parse_update_settings(std::string_view toml_text) {
  toml::table document;
  try {
    document = toml::parse(toml_text);
  } catch (const toml::parse_error& error) {
    return std::string(error.description()) + position(error.source().begin);
  }
  UpdateSettings settings;
  const toml::node* updates = document.get("updates");
  // A missing table is no error; the same holds for a missing key, which leaves its default in
  // `settings`.
  if (!updates) return settings;
  const toml::table* table = updates->as_table();
  if (!table) return invalid_type(*updates, "struct UpdateSettings");
  if (const toml::node* channel = table->get("channel")) {
    const auto* word = channel->as_string();
    if (!word) return invalid_type(*channel, "enum UpdateChannel");
    if (word->get() == "stable") settings.channel = UpdateChannel::Stable;
    else if (word->get() == "beta") settings.channel = UpdateChannel::Beta;
    else
      return "unknown variant `" + word->get() + "`, expected `stable` or `beta`" +
             position(channel->source().begin);
  }
  if (const toml::node* check = table->get("check")) {
    const auto* flag = check->as_boolean();
    if (!flag) return invalid_type(*check, "a boolean");
    settings.check = flag->get();
  }
  return settings;
}

UpdateSettings read_user_update_settings(const std::filesystem::path& home) {
  const auto path = home / "config.toml";
  auto text = read_bytes(path);
  // Text that the lossy conversion would change is not valid UTF-8, and is treated like a file
  // that could not be read.
  if (!text || utf8_lossy(*text) != *text) return {};
  auto read = parse_update_settings(*text);
  if (auto* settings = std::get_if<UpdateSettings>(&read)) return *settings;
  // Both settings fall back together: channel = "beta" beside check = "no" ends as stable with
  // checks on, because "no" is a string and not a boolean.
  log_line("updates: ignoring [updates] in " + display_text(path) + " (" +
           std::get<std::string>(read) + "); using the stable channel");
  return {};
}

std::variant<boost::urls::url, std::string> endpoint_for_channel(std::string_view endpoint_template,
                                                                 UpdateChannel channel) {
  std::string text(endpoint_template);
  replace_all(text, "{{channel}}", channel_word(channel));
  replace_all(text, "%7B%7Bchannel%7D%7D", channel_word(channel));
  auto parsed = boost::urls::parse_uri(text);
  if (!parsed) return "bad update endpoint " + text + ": " + parsed.error().message();
  // The parse result is only a view into the local `text`; this copy owns its characters and can
  // be returned.
  boost::urls::url url(*parsed);
  url.normalize_scheme();
  if (url.scheme() != "https")
    return "update endpoint " + std::string(url.buffer()) + " is not https";
  // "https:/x" is a valid URI without an authority, so a successful parse alone does not prove
  // that there is a host.
  if (!url.has_authority() || url.host().empty())
    return "bad update endpoint " + text + ": the address has no host";
  return url;
}

}  // namespace pelkrow
