#pragma once
#include "shell/updater/semver.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pelkrow {

// One platform's package: where to fetch it and its minisign signature (the
// whole text of the .minisig file).
struct PackageEntry {
  std::string url;
  std::string signature;
};

// What an update endpoint answers:
//   {"version": "0.2.0", "notes": "...", "pub_date": "2026-12-17T07:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "..."}}}
// `notes` and `pub_date` may be left out; other members are ignored.
struct UpdateManifest {
  std::string version;  // a semantic version
  std::string notes;
  std::string pub_date;
  std::map<std::string, PackageEntry, std::less<>> platforms;
};

// Strict reader: a repeated or mistyped member, a version that is not a
// semantic version, or trailing bytes refuse the whole manifest. Pure.
std::variant<UpdateManifest, std::string> read_update_manifest(std::string_view bytes);

}  // namespace pelkrow
