/*
 * Decides how the Supervisor can be started by testing which files exist. process_launch_inputs
 * gathers the environment variable, the executable's link and the build folder into a
 * LaunchInputs; choose_source tests those in a fixed order and returns the first source whose
 * files are there, or nothing. debug_text turns the result into text. No state is kept, so an
 * answer holds for the file system as it was during the call.
 */
#include "shell/supervisor/launch_plan.hpp"

#include "shell/common/paths.hpp"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#ifndef PELKROW_SOURCE_DIR
#define PELKROW_SOURCE_DIR ""
#endif

namespace pelkrow {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCheckoutScript = "apps/cli/bin/pelkrow.js";
constexpr const char* kCheckoutWorkspace = "pnpm-workspace.yaml";
constexpr const char* kEngineScript = "engine/pelkrow.mjs";
constexpr const char* kRuntimeName = "pelkrow-node";  // no executable suffix on Linux

bool regular_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);  // follows links; an error counts as "not a file"
}

// A path as a quoted literal in the usual debug notation.
std::string quoted(const fs::path& p) {
  std::string out = "\"";
  // Read as unsigned: in a signed char the bytes of a multi-byte UTF-8 character are negative, so
  // they would pass the c < 0x20 test and come out escaped.
  for (unsigned char c : display_text(p)) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

bool starts_with(const std::string& s, std::string_view prefix) {
  return s.size() >= prefix.size() && std::string_view(s).substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string debug_text(const SupervisorSource& source) {
  if (const auto* checkout = std::get_if<CheckoutSource>(&source)) {
    return "Checkout(" + quoted(checkout->root) + ")";
  }
  // The variant has two alternatives, so this one must be held; a third added to SupervisorSource
  // would make std::get throw here.
  const auto& bundled = std::get<BundledSource>(source);
  return "Bundled { node: " + quoted(bundled.node) + ", script: " + quoted(bundled.script) + " }";
}

std::optional<fs::path> find_checkout(const std::vector<fs::path>& candidates) {
  for (const auto& candidate : candidates) {
    if (regular_file(candidate / kCheckoutScript) && regular_file(candidate / kCheckoutWorkspace)) {
      return candidate;
    }
  }
  return std::nullopt;
}

std::vector<fs::path> ancestors(const fs::path& path) {
  std::vector<fs::path> out;
  if (path.empty()) return out;
  out.push_back(path);
  // "/a/b/" names the same folder as "/a/b": climb from the form without the slash.
  fs::path current = path.has_filename() || !path.has_relative_path() ? path : path.parent_path();
  // Ends at the root, which has no relative part. A relative path ends at the break instead: a/b
  // gives a/b and a, whose parent is empty.
  while (current.has_relative_path()) {
    fs::path parent = current.parent_path();
    if (parent.empty() || parent == current) break;
    out.push_back(parent);
    current = std::move(parent);
  }
  return out;
}

fs::path display_path(const fs::path& path) {
  const std::string& text = path.native();
  if (utf8_lossy(text) != text) return path;
  constexpr std::string_view kUnc = "\\\\?\\UNC\\";
  constexpr std::string_view kLong = "\\\\?\\";
  if (text.size() > 7 && starts_with(text, kUnc)) {
    return fs::path("\\\\" + text.substr(kUnc.size()));
  }
  if (text.size() >= 4 && starts_with(text, kLong)) {
    const std::string rest = text.substr(kLong.size());
    // The rest must start like a drive: one character, then a colon.
    const std::string_view view(rest);
    std::size_t first = 0;
    if (!view.empty()) {
      const auto lead = static_cast<unsigned char>(view[0]);
      // Length of the first UTF-8 character, taken from its lead byte, so that the colon is looked
      // for after a whole character: C:\x gives 1 and finds the colon at index 1.
      first = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
    if (first > 0 && view.size() > first && view[first] == ':') return fs::path(rest);
  }
  return path;
}

std::optional<SupervisorSource> choose_source(const LaunchInputs& in) {
  if (in.repo_root) {
    if (find_checkout({fs::path(*in.repo_root)})) return CheckoutSource{fs::path(*in.repo_root)};
  }
  if (in.resource_dir) {
    const fs::path script = display_path(*in.resource_dir / kEngineScript);
    if (in.executable && in.executable->has_parent_path()) {
      const fs::path node = display_path(in.executable->parent_path() / kRuntimeName);
      // Both files are needed; with one missing, control falls through to the checkout search.
      if (regular_file(script) && regular_file(node)) return BundledSource{node, script};
    }
  }
  std::vector<fs::path> candidates;
  if (in.executable) candidates = ancestors(*in.executable);
  // Added after the executable's folders, because find_checkout takes the first match.
  for (auto& p : ancestors(in.build_source_dir)) candidates.push_back(std::move(p));
  if (auto root = find_checkout(candidates)) return CheckoutSource{*root};
  return std::nullopt;
}

LaunchInputs process_launch_inputs(std::optional<fs::path> resource_dir) {
  LaunchInputs in;
  if (const char* v = std::getenv("PELKROW_REPO_ROOT")) in.repo_root = v;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // A failed read leaves the executable unset, which rules out the bundled engine and the
  // executable's ancestors.
  if (!ec && !exe.empty()) in.executable = std::move(exe);
  in.resource_dir = std::move(resource_dir);
  in.build_source_dir = PELKROW_SOURCE_DIR;
  return in;
}

}  // namespace pelkrow
