#include "shell/app/startup.hpp"
#include "shell/common/child_start.hpp"
#include "shell/common/process_guards.hpp"
#include "shell/common/log.hpp"
#include "shell/updater/build_config.hpp"
#include "shell/updater/update_service.hpp"

#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
  // The version updates compare with: what the packaging script reads from
  // the program it packs. Answered before anything else starts.
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    const auto version = pelkrow::updater_build().app_version;
    std::printf("pelkrow-desktop %.*s\n", static_cast<int>(version.size()), version.data());
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // Asked by the packaging script before it signs a package: would the
  // installer of this version refuse it? Nothing else starts.
  if (argc == 3 && std::string_view(argv[1]) == "--check-update-package") {
    if (auto refused = pelkrow::check_update_package_file(argv[2])) {
      std::fprintf(stderr, "pelkrow-desktop: %s\n", pelkrow::one_line(*refused).c_str());
      return 1;
    }
    std::printf("pelkrow-desktop: the package can be installed\n");
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // Before anything opens a descriptor or starts a thread; what the shell
  // was started with is noted first, for the programs it starts.
  pelkrow::remember_launch_state();
  pelkrow::guard_standard_streams();
  pelkrow::run();
}
