#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pelkrow {

// The engine shipped with the app: its Node.js runtime and its script.
struct BundledSource {
  std::filesystem::path node;
  std::filesystem::path script;
};

// A source checkout of the product, started with `node apps/cli/bin/pelkrow.js`.
struct CheckoutSource {
  std::filesystem::path root;
};

using SupervisorSource = std::variant<BundledSource, CheckoutSource>;

// `Checkout("/root")` or `Bundled { node: "...", script: "..." }`, for the start-up line.
std::string debug_text(const SupervisorSource& source);

// Everything the launch plan looks at, so the rules can be exercised without the
// real process environment.
struct LaunchInputs {
  std::optional<std::string> repo_root;            // PELKROW_REPO_ROOT
  std::optional<std::filesystem::path> executable;  // the running executable
  std::optional<std::filesystem::path> resource_dir;
  std::filesystem::path build_source_dir;  // empty: adds no candidates
};

// The first candidate holding both apps/cli/bin/pelkrow.js and pnpm-workspace.yaml
// as regular files, returned as given.
std::optional<std::filesystem::path> find_checkout(const std::vector<std::filesystem::path>& candidates);

// The path itself first, then each parent up to the root.
std::vector<std::filesystem::path> ancestors(const std::filesystem::path& path);

// Strips the extended-length prefixes (`\\?\C:\…` and `\\?\UNC\…`) from a path's
// text; any other path, and one that is not UTF-8, comes back unchanged.
std::filesystem::path display_path(const std::filesystem::path& path);

// How the Supervisor can be started: REPO_ROOT checkout, then the shipped engine,
// then a checkout among the ancestors of the executable and of the source folder.
std::optional<SupervisorSource> choose_source(const LaunchInputs& inputs);

// The inputs of this process: environment, /proc/self/exe and the build-time source folder.
LaunchInputs process_launch_inputs(std::optional<std::filesystem::path> resource_dir);

}  // namespace pelkrow
