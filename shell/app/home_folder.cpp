/*
 * Reads the environment and the current directory into a plain struct, then settles the home
 * folder from that struct alone, so the choice depends on no hidden process state.
 */
#include "shell/app/home_folder.hpp"

#include <cstdlib>
#include <system_error>

namespace pelkrow {

namespace {

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

}  // namespace

std::filesystem::path resolve_home_folder(const HomeInputs& in) {
  std::filesystem::path candidate;
  if (in.pelkrow_home && !in.pelkrow_home->empty()) {
    candidate = *in.pelkrow_home;
  } else {
    std::filesystem::path base;
    // An empty USERPROFILE still counts as set: the base is then empty, and with cwd /work/here
    // the result is /work/here/.pelkrow.
    if (in.userprofile) base = *in.userprofile;
    else if (in.home) base = *in.home;
    candidate = base / ".pelkrow";
  }
  if (!candidate.is_absolute() && in.cwd) return *in.cwd / candidate;
  return candidate;
}

HomeInputs read_home_inputs() {
  HomeInputs in;
  in.pelkrow_home = env("PELKROW_HOME");
  in.userprofile = env("USERPROFILE");
  if (!in.userprofile) in.home = env("HOME");
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  if (!ec) in.cwd = cwd;
  return in;
}

}  // namespace pelkrow
