// The minisign key and signature readers, and verification with a fixed key
// over a fixed package, so that mutated signatures reach the key id, the
// signature and the trusted comment checks. A key that reads encodes back to
// the same key; a signature that verifies reads, names the key, and does not
// verify another package.
#include "shell/updater/minisign.hpp"

#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using namespace pelkrow;

// A test key made for this target (its secret half is not kept); the seeds
// hold its signatures of kPackage, prehashed and legacy.
constexpr std::string_view kKey = "RWRWTh+0Aox5+J3MorMACiFArg583FPBVVON8lgquDyU9WVU6oxsRqfI";
constexpr std::string_view kPackage = "package bytes\n";
constexpr std::string_view kOtherPackage = "package bytes!";

std::string key_line(const MinisignKey& key) {
  unsigned char bytes[42] = {'E', 'd'};
  std::memcpy(bytes + 2, key.key_id.data(), 8);
  std::memcpy(bytes + 10, key.public_key.data(), 32);
  char text[sodium_base64_ENCODED_LEN(42, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(text, sizeof text, bytes, sizeof bytes, sodium_base64_VARIANT_ORIGINAL);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const MinisignKey fixed = std::get<MinisignKey>(read_minisign_key(kKey));
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto key = read_minisign_key(text);
  if (const auto* k = std::get_if<MinisignKey>(&key)) {
    auto again = read_minisign_key(key_line(*k));
    const auto* same = std::get_if<MinisignKey>(&again);
    if (!same || same->key_id != k->key_id || same->public_key != k->public_key) std::abort();
  }

  auto signature = read_minisign_signature(text);
  const auto refused = verify_minisign(fixed, text, kPackage);
  if (!refused) {
    const auto* sig = std::get_if<MinisignSignature>(&signature);
    if (!sig || sig->key_id != fixed.key_id) std::abort();
    if (!verify_minisign(fixed, text, kOtherPackage)) std::abort();
  } else if (refused->empty()) {
    std::abort();
  }
  return 0;
}
