/*
 * Reads minisign public keys and signatures and checks a package against them with libsodium.
 * verify_minisign parses the signature text, compares key ids, verifies the data and finally
 * verifies the trusted comment. Both readers split the text with lines_of and decode fixed-size
 * base64 fields with base64_exact, so a field of the wrong length is refused before anything is
 * copied out of it.
 */
#include "shell/updater/minisign.hpp"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace pelkrow {

namespace {

// Exactly `size` bytes from one base64 line (standard alphabet, padded).
std::optional<std::vector<unsigned char>> base64_exact(std::string_view line, std::size_t size) {
  // Room for every whole group of four characters plus a partial one: a 42-byte key takes 56
  // characters, which gives a buffer of 45.
  std::vector<unsigned char> bytes(line.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, the decoder stops at the first character it cannot use and still reports
  // success. Comparing `end` with the end of the line is what refuses trailing characters.
  if (sodium_base642bin(bytes.data(), bytes.size(), line.data(), line.size(), nullptr, &length,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != line.data() + line.size() || length != size)
    return std::nullopt;
  bytes.resize(length);
  return bytes;
}

// The returned views point into `text`, which must outlive them. A final newline adds no line:
// "a\n" gives one, "a\n\n" gives two, the second empty.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto at = text.find('\n');
    auto line = text.substr(0, at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return lines;
}

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// sodium_init gives 1 when the library was already initialised, so any value from 0 up counts as
// ready.
bool ensure_sodium() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

// Prints the last byte first, reading the id as a little-endian number: the bytes 01 02 03 04 05
// 06 07 08 become "0807060504030201".
std::string key_id_text(const std::array<unsigned char, 8>& key_id) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = key_id.size(); i-- > 0;) {
    text += digits[key_id[i] >> 4];
    text += digits[key_id[i] & 15];
  }
  return text;
}

std::variant<MinisignKey, std::string> read_minisign_key(std::string_view text) {
  auto lines = lines_of(text);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  // The comment line is optional, so a bare key line is accepted as well.
  if (lines.size() == 2 && starts_with(lines[0], kUntrusted)) lines.erase(lines.begin());
  if (lines.size() != 1) return std::string("the public key is not one minisign key line");
  // 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the public key.
  auto bytes = base64_exact(lines[0], 42);
  if (!bytes) return std::string("the public key is not a minisign key");
  if ((*bytes)[0] != 'E' || (*bytes)[1] != 'd')
    return std::string("the public key is not an Ed25519 minisign key");
  MinisignKey key;
  std::memcpy(key.key_id.data(), bytes->data() + 2, 8);
  std::memcpy(key.public_key.data(), bytes->data() + 10, 32);
  return key;
}

std::variant<MinisignSignature, std::string> read_minisign_signature(std::string_view text) {
  auto lines = lines_of(text);
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.size() != 4 || !starts_with(lines[0], kUntrusted) || !starts_with(lines[2], kTrusted))
    return std::string("the signature is not a minisign signature");
  // 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature; the fourth line
  // is a bare 64-byte signature.
  auto signature = base64_exact(lines[1], 74);
  auto global = base64_exact(lines[3], 64);
  if (!signature || !global) return std::string("the signature is not a minisign signature");
  MinisignSignature sig;
  const unsigned char a = (*signature)[0], b = (*signature)[1];
  // "Ed" signs the data itself and "ED" signs its hash, which decides what verify_minisign feeds
  // to the check.
  if (a == 'E' && b == 'd') sig.prehashed = false;
  else if (a == 'E' && b == 'D') sig.prehashed = true;
  else return std::string("the signature uses an unknown algorithm");
  std::memcpy(sig.key_id.data(), signature->data() + 2, 8);
  std::memcpy(sig.signature.data(), signature->data() + 10, 64);
  // The prefix is cut off because the global signature covers only the comment text after it.
  sig.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  std::memcpy(sig.global_signature.data(), global->data(), 64);
  return sig;
}

// An empty result means that both signatures hold; a text is the reason for refusal.
std::optional<std::string> verify_minisign(const MinisignKey& key, std::string_view signature_text,
                                           std::string_view data) {
  if (!ensure_sodium()) return std::string("the signature library did not start");
  auto read = read_minisign_signature(signature_text);
  if (auto* error = std::get_if<std::string>(&read)) return *error;
  const auto& sig = std::get<MinisignSignature>(read);
  // Tells a package signed with another key from one whose content does not match. The id itself
  // proves nothing; the checks below do.
  if (sig.key_id != key.key_id)
    return "the package is signed with key " + key_id_text(sig.key_id) + ", not with this build's key " +
           key_id_text(key.key_id);

  // Declared outside the branch because `message` may point into it until the check is done.
  std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
  const auto* message = reinterpret_cast<const unsigned char*>(data.data());
  unsigned long long message_size = data.size();
  if (sig.prehashed) {
    crypto_generichash(digest.data(), digest.size(), message, data.size(), nullptr, 0);
    message = digest.data();
    message_size = digest.size();
  }
  if (crypto_sign_verify_detached(sig.signature.data(), message, message_size,
                                  key.public_key.data()) != 0)
    return std::string("the signature does not match the package");

  // The global signature covers the 64 signature bytes followed by the comment, which ties the
  // comment to this signature. The length is passed explicitly since the bytes may contain zeros.
  std::string global(reinterpret_cast<const char*>(sig.signature.data()), sig.signature.size());
  global += sig.trusted_comment;
  if (crypto_sign_verify_detached(sig.global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(global.data()),
                                  global.size(), key.public_key.data()) != 0)
    return std::string("the signature's trusted comment does not match");
  return std::nullopt;
}

}  // namespace pelkrow
