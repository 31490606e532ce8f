#pragma once
#include <boost/json/object.hpp>
#include <boost/url/url.hpp>

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pelkrow {

// The build-time variables that give a build its updates.
inline constexpr std::string_view kUpdaterPrivateKeyVariable = "PELKROW_UPDATER_PRIVATE_KEY";
inline constexpr std::string_view kUpdaterPublicKeyVariable = "PELKROW_UPDATER_PUBKEY";
inline constexpr std::string_view kUpdaterEndpointsVariable = "PELKROW_UPDATER_ENDPOINTS";

enum class UpdateChannel { Stable, Beta };

// "stable" or "beta": what the endpoint templates receive.
std::string_view channel_word(UpdateChannel channel);

// The user's [updates] table of config.toml.
struct UpdateSettings {
  UpdateChannel channel = UpdateChannel::Stable;
  bool check = true;
  bool operator==(const UpdateSettings&) const = default;
};

// The endpoint templates of the build's `updater` entry (a JSON object with a
// non-blank `pubkey` text and an `endpoints` array holding at least one text),
// or why updates are off.
std::variant<std::vector<std::string>, std::string> updater_settings_from_config(
    const boost::json::object& plugin_settings);

// Reads the [updates] table of a config.toml text. The error names the line
// and column. Pure, for any bytes.
std::variant<UpdateSettings, std::string> parse_update_settings(std::string_view toml_text);

// The [updates] of `home`/config.toml. A file that cannot be read as UTF-8
// gives the defaults silently; one that does not read as settings gives the
// defaults and the warning line. Never fails.
UpdateSettings read_user_update_settings(const std::filesystem::path& home);

// The https URL of `endpoint_template` for `channel`, or the error message.
std::variant<boost::urls::url, std::string> endpoint_for_channel(std::string_view endpoint_template,
                                                                 UpdateChannel channel);

}  // namespace pelkrow
