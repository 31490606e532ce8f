#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace pelkrow {

// What a running Supervisor writes to supervisor.json.
struct Discovery {
  std::string url;
  std::uint64_t pid = 0;
  std::string version;
};

// Reads supervisor.json's content strictly: an object with url, pid and version
// (other members ignored, a repeated one refused) or an array of exactly those
// three values; nothing but white space after it. The error text stays internal.
std::variant<Discovery, std::string> parse_discovery(std::string_view bytes);

// True when `pid` names a process that exists and is not a zombie; one owned by
// another user counts as live.
bool process_alive(std::uint64_t pid);

// Unicode white space trimmed at both ends of UTF-8 text.
std::string trim_unicode_space(std::string_view text);

}  // namespace pelkrow
