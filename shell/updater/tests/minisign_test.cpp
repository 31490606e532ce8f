/*
 * Checks reading of minisign keys and signatures, and verification of a package against them, in
 * the prehashed and the legacy form. The suite writes one package to disk for the signing helper
 * and keeps the same bytes in memory for verification; both copies must stay equal or good
 * signatures would fail. Tests then alter one input at a time and compare the refusal text, which
 * shows which check caught the change.
 */
#include "shell/updater/minisign.hpp"

#include "shell/updater/tests/update_test_support.hpp"

#include <gtest/gtest.h>

namespace pelkrow {
namespace {

namespace fs = std::filesystem;
using test::MinisignPair;
using test::TempDir;

// Keys and signatures made by the minisign tool itself.
class Minisign : public ::testing::Test {
 protected:
  // The length 26 is given because the text holds a zero byte, at which a plain C string would
  // end: 13 bytes before it, the zero, then 12 after it.
  static void SetUpTestSuite() {
    package = std::string("package bytes\0with a zero\n", 26) + std::string(100000, 'x');
    test::write_file(folder.path() / "package.tar.gz", package);
  }
  static MinisignKey key(const MinisignPair& pair) {
    auto read = read_minisign_key(pair.public_text);
    // A gtest ASSERT cannot be used in a function that returns a value, so a failed read is
    // reported here and the std::get below then throws.
    EXPECT_TRUE(std::holds_alternative<MinisignKey>(read));
    return std::get<MinisignKey>(read);
  }
  static std::string sign(const MinisignPair& pair, bool legacy = false) {
    return test::minisign_sign(pair, folder.path() / "package.tar.gz", "pelkrow-desktop 9.9.9", legacy);
  }

  static inline TempDir folder;
  static const MinisignPair& ours() { return test::test_keys().ours; }
  static const MinisignPair& theirs() { return test::test_keys().theirs; }
  static inline std::string package;
};

TEST_F(Minisign, GoodSignaturesVerifyInBothForms) {
  const auto k = key(ours());
  const std::string prehashed = sign(ours());
  const std::string legacy = sign(ours(), true);
  EXPECT_EQ(std::get<MinisignSignature>(read_minisign_signature(prehashed)).prehashed, true);
  EXPECT_EQ(std::get<MinisignSignature>(read_minisign_signature(legacy)).prehashed, false);
  EXPECT_EQ(verify_minisign(k, prehashed, package), std::nullopt);
  EXPECT_EQ(verify_minisign(k, legacy, package), std::nullopt);

  // The key reads as the whole .pub file or as its key line alone, CR line ends too.
  const auto line = ours().public_text.substr(ours().public_text.find('\n') + 1);
  auto from_line = read_minisign_key(line);
  ASSERT_TRUE(std::holds_alternative<MinisignKey>(from_line));
  EXPECT_EQ(std::get<MinisignKey>(from_line).public_key, k.public_key);
  std::string crlf;
  // Every line end becomes two characters, as if the signature file had passed through a tool that
  // writes CR LF.
  for (char c : prehashed) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(verify_minisign(k, crlf, package), std::nullopt);
}

TEST_F(Minisign, AnyChangeToPackageKeyCommentOrSignatureIsRefused) {
  const auto k = key(ours());
  const std::string good = sign(ours());
  const std::string legacy = sign(ours(), true);

  std::string flipped = package;
  // A single bit changes and the length stays, so the refusal has to come from the content.
  flipped[flipped.size() / 2] ^= 0x01;
  EXPECT_EQ(verify_minisign(k, good, flipped), "the signature does not match the package");
  EXPECT_EQ(verify_minisign(k, legacy, flipped), "the signature does not match the package");

  const std::string other = sign(theirs());
  const auto refused = verify_minisign(k, other, package);
  ASSERT_TRUE(refused);
  // A foreign key id gets its own message, naming the expected key, instead of the general
  // mismatch.
  EXPECT_NE(refused->find("not with this build's key " + key_id_text(k.key_id)), std::string::npos) << *refused;

  std::string comment = good;
  // The replaced text is 21 characters long and so is its replacement; the signature keeps its
  // layout and differs in one digit of the comment.
  comment.replace(comment.find("pelkrow-desktop 9.9.9"), 21, "pelkrow-desktop 9.9.8");
  EXPECT_EQ(verify_minisign(k, comment, package), "the signature's trusted comment does not match");

  // The same key id with another key's bytes must still fail on the signature.
  MinisignKey impostor = key(theirs());
  // With equal ids the key id check passes, which leaves the public key bytes to decide.
  impostor.key_id = k.key_id;
  EXPECT_EQ(verify_minisign(impostor, good, package), "the signature does not match the package");

  for (std::size_t cut : {std::size_t(0), good.size() / 3, good.size() - 20, good.find("trusted")}) {
    auto result = verify_minisign(k, good.substr(0, cut), package);
    ASSERT_TRUE(result) << cut;
    EXPECT_EQ(*result, "the signature is not a minisign signature") << cut;
  }
  EXPECT_TRUE(verify_minisign(k, "", package));
  EXPECT_TRUE(verify_minisign(k, good + "extra line\n", package));
}

TEST(MinisignKey, RefusesWhatIsNotAnEd25519Key) {
  for (const char* bad : {"", "untrusted comment: x\n", "RWQ=", "not base64 at all!",
                          "untrusted comment: a\nuntrusted comment: b\nRWQ=\n"}) {
    EXPECT_TRUE(std::holds_alternative<std::string>(read_minisign_key(bad))) << bad;
  }
}

}  // namespace
}  // namespace pelkrow
