/*
 * Reads the JSON an update endpoint answers into an UpdateManifest, or gives a text saying what is
 * wrong with it. read_update_manifest parses the bytes, takes the top-level texts through
 * text_member and then walks the platforms. The first error ends the reading, so a caller never
 * receives a half-filled manifest.
 */
#include "shell/updater/manifest.hpp"

#include "shell/updater/strict_json.hpp"

namespace pelkrow {

namespace {

namespace json = boost::json;

// The text member `name` of `object` into `out`; an error text when it is
// missing (and required) or not a text.
std::optional<std::string> text_member(const json::object& object, std::string_view name,
                                       bool required, std::string& out, std::string_view where) {
  // An optional member that is absent leaves `out` as it was, but one that is present must be a
  // text: `"notes": null` is an error.
  const json::value* value = object.if_contains(name);
  if (!value) {
    if (!required) return std::nullopt;
    return "missing field `" + std::string(name) + "`" + std::string(where);
  }
  if (!value->is_string())
    return "invalid type: " + json_kind(*value) + ", expected a string for `" + std::string(name) +
           "`" + std::string(where);
  out = std::string(value->as_string());
  return std::nullopt;
}

}  // namespace

std::variant<UpdateManifest, std::string> read_update_manifest(std::string_view bytes) {
  auto parsed = parse_strict_json(bytes, 16);
  if (auto* error = std::get_if<std::string>(&parsed)) return *error;
  const auto* root = std::get<json::value>(parsed).if_object();
  if (!root) return "invalid type: " + json_kind(std::get<json::value>(parsed)) + ", expected an object";

  UpdateManifest manifest;
  if (auto e = text_member(*root, "version", true, manifest.version, "")) return *e;
  // Only the form is checked here; the version is kept as the text that was sent.
  if (!parse_semver(manifest.version))
    return "`version` " + manifest.version + " is not a semantic version";
  if (auto e = text_member(*root, "notes", false, manifest.notes, "")) return *e;
  if (auto e = text_member(*root, "pub_date", false, manifest.pub_date, "")) return *e;

  const json::value* platforms = root->if_contains("platforms");
  if (!platforms) return std::string("missing field `platforms`");
  if (!platforms->is_object())
    return "invalid type: " + json_kind(*platforms) + ", expected an object for `platforms`";
  // One malformed entry refuses the whole manifest, even if it is for another platform. An empty
  // object passes and gives an empty map.
  for (const auto& [name, value] : platforms->as_object()) {
    // Added to the error texts to name the entry, as in "missing field `url` in platform
    // linux-x86_64".
    const std::string where = " in platform " + std::string(name);
    const auto* entry = value.if_object();
    if (!entry) return "invalid type: " + json_kind(value) + ", expected an object" + where;
    PackageEntry package;
    if (auto e = text_member(*entry, "url", true, package.url, where)) return *e;
    if (auto e = text_member(*entry, "signature", true, package.signature, where)) return *e;
    manifest.platforms.emplace(std::string(name), std::move(package));
  }
  return manifest;
}

}  // namespace pelkrow
