#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pelkrow {

// A minisign public key: the signature algorithm "Ed", an 8-byte key id and
// an Ed25519 public key.
struct MinisignKey {
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, 32> public_key{};
};

// A .minisig file: the signature of the file (legacy "Ed" over the bytes, or
// prehashed "ED" over their BLAKE2b-512 hash) and the global signature over
// that signature and the trusted comment.
struct MinisignSignature {
  bool prehashed = true;
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, 64> signature{};
  std::string trusted_comment;
  std::array<unsigned char, 64> global_signature{};
};

// The key's text: the base64 line alone, or the whole .pub file with its
// untrusted comment line. Pure.
std::variant<MinisignKey, std::string> read_minisign_key(std::string_view text);

// The four lines of a .minisig file (a final line break and CR line ends
// allowed). Pure.
std::variant<MinisignSignature, std::string> read_minisign_signature(std::string_view text);

// Nothing when `signature_text` is a good signature of `data` by `key`;
// otherwise why not (another key, a changed file or comment, a bad text).
std::optional<std::string> verify_minisign(const MinisignKey& key, std::string_view signature_text,
                                           std::string_view data);

// The key id as minisign prints it: 16 upper-case hex digits.
std::string key_id_text(const std::array<unsigned char, 8>& key_id);

}  // namespace pelkrow
