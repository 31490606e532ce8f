#pragma once
#include "shell/updater/https_fetch.hpp"
#include "shell/updater/package_install.hpp"

#include <boost/url/url.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pelkrow {

// An update an endpoint offers, with the running version it replaces.
struct UpdateDescription {
  std::string version;
  std::string current_version;
  std::string notes;
  std::string pub_date;
  std::string package_url;
  std::string signature;  // minisign text of the package
};

struct DownloadedPackage {
  std::string bytes;
};

// The signed-update service: check, download with the signature check, and
// install. Every operation blocks; the update task runs them on the blocking
// pool. Errors are texts for the log.
class UpdateService {
 public:
  virtual ~UpdateService() = default;
  // No update (nothing), an update, or why the check failed.
  virtual std::variant<std::optional<UpdateDescription>, std::string> check(
      const std::vector<boost::urls::url>& endpoints) = 0;
  // The package, its signature verified against the build's key.
  virtual std::variant<DownloadedPackage, std::string> download(const UpdateDescription& update) = 0;
  // Installs the package; the caller logs the result, then calls end_app.
  virtual std::optional<std::string> install(const UpdateDescription& update,
                                             const std::string& bytes) = 0;
  // After an install: asks the application to end with exit code 0.
  virtual void end_app() {}
  // Why no install can succeed here (known before any download); nothing
  // when one can.
  virtual std::optional<std::string> install_blocker() { return std::nullopt; }
};

struct SignedUpdateConfig {
  std::string public_key;       // minisign public key text
  std::string current_version;  // the running version
  std::string platform;         // the manifest's platform key, e.g. "linux-x86_64"
  std::optional<std::filesystem::path> app_folder;  // the folder an install replaces
  std::function<void()> end_app;                    // after an install: exit code 0
  FetchLimits manifest_limits{64 * 1024, std::chrono::seconds(60), std::chrono::seconds(20)};
  FetchLimits package_limits{768ULL << 20, std::chrono::minutes(30), std::chrono::seconds(20)};
  UnpackLimits unpack_limits{};
  FetchTrust trust{};  // tests only
};

// A package is signed with the trusted comment "pelkrow-desktop {version}
// {platform}"; the download refuses one signed as anything else.
std::string signed_comment(std::string_view version, std::string_view platform);

std::shared_ptr<UpdateService> make_signed_update_service(SignedUpdateConfig config);

// Why the signed-update service would refuse the package file at `path`:
// larger than it downloads, or refused by install_package. Nothing when it
// would install it.
std::optional<std::string> check_update_package_file(const std::filesystem::path& path);

}  // namespace pelkrow
