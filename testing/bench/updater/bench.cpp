// Prints how long the updater takes to verify a package's signature and to
// install a package, beside `minisign -V` and `tar -xzf` on the same files.
// usage: pelkrow-bench-updater WORK_DIR [PACKAGE_MIB]
#include "shell/updater/minisign.hpp"
#include "shell/updater/package_install.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The time includes starting the shell and the tool. A failing command ends the whole bench, so no
// figure comes from a failed run.
double run_ms(const std::string& command) {
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
  return ms_since(start);
}

// Median of five runs of `f`, in milliseconds.
template <class F>
double median_ms(F f) {
  // f returns its own time, so it can do setup that is not counted. After sorting, index 2 is the
  // middle of five, which keeps one slow run out of the result.
  double runs[5];
  for (double& r : runs) r = f();
  std::sort(std::begin(runs), std::end(runs));
  return runs[2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s WORK_DIR [PACKAGE_MIB]\n", argv[0]);
    return 2;
  }
  const fs::path work = fs::absolute(argv[1]);
  const int mib = argc > 2 ? std::atoi(argv[2]) : 128;
  fs::create_directories(work);
  const std::string w = work.string();

  // A package folder of `mib` MiB: half random (as programs), half text-like.
  const fs::path folder = work / "app";
  // Clears an earlier run's folder; otherwise a smaller PACKAGE_MIB would still pack the old extra
  // parts.
  fs::remove_all(folder);
  fs::create_directories(folder / "engine");
  // The fixed seed makes the same contents on every run, so figures can be compared.
  std::mt19937_64 random(7);
  for (int i = 0; i < mib; ++i) {
    std::string chunk(1 << 20, '\0');
    for (std::size_t k = 0; k < chunk.size(); k += 8) {
      const auto v = random();
      // One 64-bit draw fills eight bytes. Even chunks keep the raw byte, which barely compresses;
      // odd ones keep its low four bits as a letter from a to p. A byte 0x2f, for example, becomes
      // 'a' + 15 = 'p'.
      for (int b = 0; b < 8; ++b) chunk[k + b] = i % 2 ? char('a' + (v >> (b * 8)) % 16) : char(v >> (b * 8));
    }
    std::ofstream(folder / "engine" / ("part-" + std::to_string(i)), std::ios::binary) << chunk;
  }
  std::ofstream(folder / "pelkrow-desktop") << "program";
  fs::permissions(folder / "pelkrow-desktop", fs::perms::owner_all);
  std::ofstream(folder / pelkrow::kAppFolderMarker) << "";
  run_ms("tar -czf '" + w + "/package.tar.gz' -C '" + w + "/app' .");
  // -W makes a key without a password, so neither this nor the signing below stops to ask for one.
  run_ms("minisign -G -W -f -p '" + w + "/bench.pub' -s '" + w + "/bench.key' >/dev/null");
  run_ms("minisign -S -s '" + w + "/bench.key' -m '" + w + "/package.tar.gz' -x '" + w +
         "/prehashed.minisig' -t bench >/dev/null");
  // -l signs the package bytes themselves instead of their hash, giving the second form to verify.
  run_ms("minisign -S -l -s '" + w + "/bench.key' -m '" + w + "/package.tar.gz' -x '" + w +
         "/legacy.minisig' -t bench >/dev/null");

  // Loaded before any timing, so the updater's figures leave out the file read that the
  // command-line tools include.
  const std::string package = read(work / "package.tar.gz");
  const auto key = std::get<pelkrow::MinisignKey>(pelkrow::read_minisign_key(read(work / "bench.pub")));
  const double size_mib = double(package.size()) / (1 << 20);
  std::printf("package: %.1f MiB compressed, %d MiB unpacked\n", size_mib, mib);

  for (const char* form : {"prehashed", "legacy"}) {
    const std::string signature = read(work / (std::string(form) + ".minisig"));
    const double ours = median_ms([&] {
      const auto start = Clock::now();
      // A result that tests true is a refusal, so the bench stops rather than time a failed check.
      if (pelkrow::verify_minisign(key, signature, package)) std::exit(1);
      return ms_since(start);
    });
    const double tool = median_ms([&] {
      return run_ms("minisign -V -q -p '" + w + "/bench.pub' -m '" + w + "/package.tar.gz' -x '" + w + "/" +
                    form + ".minisig' >/dev/null");
    });
    // The rate uses the compressed size: 64 MiB verified in 100 ms prints as 640 MiB/s.
    std::printf("verify %-9s  updater %8.1f ms (%6.0f MiB/s)   minisign -V %8.1f ms (file read included)\n", form,
                ours, size_mib / (ours / 1000), tool);
  }

  const double install = median_ms([&] {
    const fs::path target = work / "installed" / "pelkrow-desktop";
    // Each run installs over a fresh folder holding only the marker, prepared before the clock
    // starts.
    fs::remove_all(work / "installed");
    fs::create_directories(target);
    std::ofstream(target / pelkrow::kAppFolderMarker) << "";
    const auto start = Clock::now();
    if (auto error = pelkrow::install_package(target, package)) {
      std::fprintf(stderr, "install failed: %s\n", error->c_str());
      std::exit(1);
    }
    return ms_since(start);
  });
  const double tar = median_ms([&] {
    // Clearing the old files stays outside the time, since run_ms starts its own clock.
    fs::remove_all(work / "untarred");
    fs::create_directories(work / "untarred");
    return run_ms("tar -xzf '" + w + "/package.tar.gz' -C '" + w + "/untarred'");
  });
  std::printf("install (unpack, check, swap)  updater %8.1f ms   tar -xzf %8.1f ms (file read included)\n", install,
              tar);
  // Deletes the whole WORK_DIR, including anything it held before, so it must be a folder kept for
  // this bench.
  fs::remove_all(work);
  return 0;
}
