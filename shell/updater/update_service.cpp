/*
 * Finds, downloads and installs signed updates. check reads a manifest and describes a newer
 * version for this platform, download fetches that package and verifies its signature and signed
 * comment, and install unpacks the resulting bytes into the app folder. The steps share only the
 * configuration, so the caller carries the description and the bytes from one to the next.
 * check_update_package_file applies the default size and unpack limits to a local file.
 */
#include "shell/updater/update_service.hpp"

#include "shell/updater/manifest.hpp"
#include "shell/updater/minisign.hpp"
#include "shell/updater/semver.hpp"

#include <boost/url/parse.hpp>

#include <fstream>

namespace pelkrow {

namespace {

bool is_https_url(const std::string& text) {
  auto parsed = boost::urls::parse_uri(text);
  if (!parsed) return false;
  boost::urls::url url(*parsed);
  url.normalize_scheme();
  return url.scheme() == "https" && url.has_authority() && !url.host().empty();
}

class SignedUpdateService final : public UpdateService {
 public:
  explicit SignedUpdateService(SignedUpdateConfig config) : config_(std::move(config)) {}

  std::variant<std::optional<UpdateDescription>, std::string> check(
      const std::vector<boost::urls::url>& endpoints) override {
    auto key = read_minisign_key(config_.public_key);
    if (auto* error = std::get_if<std::string>(&key)) return "the build's update key: " + *error;
    auto running = parse_semver(config_.current_version);
    if (!running) return "the running version " + config_.current_version + " is not a semantic version";
    if (endpoints.empty()) return std::string("no update endpoint");

    // The endpoints are tried in order; the first that answers decides.
    std::string last_error;
    for (const auto& endpoint : endpoints) {
      auto fetched = https_get(std::string(endpoint.buffer()), config_.manifest_limits, config_.trust,
                               user_agent());
      if (!fetched.body) {
        // Only a failed fetch moves on to the next endpoint. Once a body arrives, that endpoint
        // decides, even if its manifest does not read. When all fail, the last error is reported.
        last_error = fetched.error;
        continue;
      }
      auto read = read_update_manifest(*fetched.body);
      if (auto* error = std::get_if<std::string>(&read))
        return "the update manifest at " + std::string(endpoint.buffer()) + " does not read: " + *error;
      auto& manifest = std::get<UpdateManifest>(read);
      // Equal or older means no update: with 0.1.1 running, 0.1.1 and 0.1.0 stop here and 0.2.0
      // goes on. This precedes the platform lookup, so an old manifest without this platform is no
      // error. The dereference relies on read_update_manifest accepting only versions that parse.
      if (compare_semver(*parse_semver(manifest.version), *running) <= 0)
        return std::optional<UpdateDescription>();
      auto entry = manifest.platforms.find(config_.platform);
      if (entry == manifest.platforms.end())
        return "the update " + manifest.version + " has no package for " + config_.platform;
      if (!is_https_url(entry->second.url))
        return "the package address " + entry->second.url + " is not https";
      // The signature is only passed along here; download verifies it.
      return std::optional<UpdateDescription>(UpdateDescription{
          manifest.version, config_.current_version, manifest.notes, manifest.pub_date,
          entry->second.url, entry->second.signature});
    }
    return last_error;
  }

  std::variant<DownloadedPackage, std::string> download(const UpdateDescription& update) override {
    auto key = read_minisign_key(config_.public_key);
    if (auto* error = std::get_if<std::string>(&key)) return "the build's update key: " + *error;
    if (!is_https_url(update.package_url))
      return "the package address " + update.package_url + " is not https";
    auto fetched = https_get(update.package_url, config_.package_limits, config_.trust, user_agent());
    if (!fetched.body) return fetched.error;
    // The signature covers the whole body, so nothing uses the bytes before this passes. The
    // std::get below also relies on it: a signature that verified is one that reads.
    if (auto error = verify_minisign(std::get<MinisignKey>(key), update.signature, *fetched.body))
      return "the package's signature does not verify: " + *error;
    // The signed comment names what was signed, so a genuine older package
    // cannot be offered under a newer version's manifest.
    const std::string signed_as = std::get<MinisignSignature>(read_minisign_signature(update.signature)).trusted_comment;
    const std::string expected = signed_comment(update.version, config_.platform);
    if (signed_as != expected)
      return "the package is signed as \"" + signed_as + "\", not as \"" + expected + "\"";
    // Moved, not copied, since a package may be hundreds of megabytes.
    return DownloadedPackage{std::move(*fetched.body)};
  }

  // The signature is not checked again here, so the bytes must be the ones download returned.
  std::optional<std::string> install(const UpdateDescription&, const std::string& bytes) override {
    if (!config_.app_folder) return std::string("the app folder is unknown");
    if (auto error = install_package(*config_.app_folder, bytes, config_.unpack_limits)) return error;
    return std::nullopt;
  }

  std::optional<std::string> install_blocker() override {
    if (!config_.app_folder) return std::string("the app folder is unknown");
    // The qualified name is needed: a plain install_blocker would find this member and hide the
    // free function.
    return pelkrow::install_blocker(*config_.app_folder);
  }

  void end_app() override {
    // Calling an empty std::function would throw, so a configuration without the callback does
    // nothing.
    if (config_.end_app) config_.end_app();
  }

 private:
  std::string user_agent() const { return "pelkrow-desktop/" + config_.current_version; }

  SignedUpdateConfig config_;
};

}  // namespace

std::string signed_comment(std::string_view version, std::string_view platform) {
  // Version 0.2.0 for linux-x86_64 gives "pelkrow-desktop 0.2.0 linux-x86_64". download compares
  // the text exactly, so whoever signs a package must use the same spacing and order.
  return "pelkrow-desktop " + std::string(version) + " " + std::string(platform);
}

std::shared_ptr<UpdateService> make_signed_update_service(SignedUpdateConfig config) {
  return std::make_shared<SignedUpdateService>(std::move(config));
}

std::optional<std::string> check_update_package_file(const std::filesystem::path& path) {
  // A default configuration is made only for its limits, so this check follows them when they
  // change.
  const SignedUpdateConfig shipped;
  std::ifstream file(path, std::ios::binary);
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!file || ec) return "cannot read the package " + path.string();
  // Tested before the buffer is allocated. The limit is 768 × 1,048,576 = 805,306,368 bytes, and a
  // package of exactly that size passes.
  if (size > shipped.package_limits.max_bytes)
    return "the package has " + std::to_string(size) + " bytes, more than the app downloads (" +
           std::to_string(shipped.package_limits.max_bytes) + ")";
  std::string bytes(size, '\0');
  // A short read means the file shrank after its size was taken, and a further byte means it grew;
  // both are refused.
  if (!file.read(bytes.data(), static_cast<std::streamsize>(size)) || file.peek() != EOF)
    return "cannot read the package " + path.string();
  return check_update_package(bytes, shipped.unpack_limits);
}

}  // namespace pelkrow
