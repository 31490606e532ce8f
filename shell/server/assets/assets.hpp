#pragma once
// The embedded console files with their security headers and the page's
// content security policy.
#include "shell/server/http_types.hpp"
#include "shell/server/proxy_state.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelkrow {

// The page's policy with the listener's port filled into `connect-src`.
std::string make_csp(unsigned short port);

// GET/HEAD of a console file: the file with nosniff and no-referrer; the page
// (text/html) also gets no-store and the policy. Other methods: 405.
Answer serve_asset(const ProxyState& state, http::verb method, std::string_view path);

// An AssetSource over a lookup function (the bundle's file table). Only the
// bytes and the MIME type are passed on.
class EmbeddedAssets : public AssetSource {
 public:
  using Lookup = std::function<std::optional<Asset>(std::string_view path)>;
  explicit EmbeddedAssets(Lookup lookup) : lookup_(std::move(lookup)) {}
  std::optional<Asset> get(std::string_view path) const override;

 private:
  Lookup lookup_;
};

}  // namespace pelkrow
