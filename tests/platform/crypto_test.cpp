// Known-answer vectors from the standards that define each primitive; the
// same table runs against libcrypto natively and against CNG under Wine.
#include "platform/crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads two digits per byte, so "0a1" gives one byte and the odd digit is dropped. A pair that
// does not start with a hex digit makes std::stoi throw, which fails the test.
std::string FromHex(std::string_view hex) {
  std::string bytes;
  // Comparing i + 1 with the size avoids size() - 1, which would wrap round to a huge value for an
  // empty string.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

// Writes lower-case digits, as the expected values in the tables are lower-case and compared as
// text.
std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (char c : bytes) {
    // Where char is signed, a byte such as 0x9a is negative and would index before the digit
    // table, so it is made unsigned first.
    const auto b = static_cast<unsigned char>(c);
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 15]);
  }
  return hex;
}

// The digest is lower-case hex, two digits per byte: 32 digits for MD5, 64 for SHA-256, 96 for
// SHA-384 and 128 for SHA-512.
struct HashCase {
  const char* name;
  platform::HashKind kind;
  std::string message;
  const char* digest;
};

// The names give the length in bits. These 56 bytes fit a 64-byte block, but the padding byte and
// the 8-byte length bring them to 65 and force a second block.
const std::string kTwoBlock448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// The same edge for the 128-byte blocks of SHA-384 and SHA-512: 112 + 1 + 16 = 129 bytes.
const std::string kTwoBlock896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

TEST(Crypto, HashVectors) {
  using platform::HashKind;
  const HashCase cases[] = {
      // RFC 1321, appendix A.5
      {"md5 empty", HashKind::Md5, "", "d41d8cd98f00b204e9800998ecf8427e"},
      {"md5 a", HashKind::Md5, "a", "0cc175b9c0f1b6a831c399e269772661"},
      {"md5 abc", HashKind::Md5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"md5 message digest", HashKind::Md5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"md5 alphabet", HashKind::Md5, "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"md5 80 digits", HashKind::Md5,
       "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      // FIPS 180 examples
      {"sha256 empty", HashKind::Sha256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"sha256 abc", HashKind::Sha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"sha256 two blocks", HashKind::Sha256, kTwoBlock448,
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"sha384 abc", HashKind::Sha384, "abc",
       "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
      {"sha384 two blocks", HashKind::Sha384, kTwoBlock896,
       "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
      {"sha512 abc", HashKind::Sha512, "abc",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
       "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
      {"sha512 two blocks", HashKind::Sha512, kTwoBlock896,
       "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
       "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
  };
  // Comparing hex rather than raw bytes keeps a failure message readable, and the case name tells
  // which vector broke.
  for (const HashCase& c : cases) {
    EXPECT_EQ(ToHex(platform::Hash(c.kind, c.message)), c.digest) << c.name;
  }
  // A million 'a' (FIPS 180): long input goes through in one piece.
  EXPECT_EQ(ToHex(platform::Hash(platform::HashKind::Sha256, std::string(1000000, 'a'))),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// RFC 6229: the key stream (the encryption of zeros) at offsets 0, 16 and
// 4096, for key sizes from the shortest to the longest PDF uses.
TEST(Crypto, Rc4Vectors) {
  // Keys are written in hex, so their lengths are 5, 7, 10 and 16 bytes. Each expected value
  // covers 16 bytes of the key stream.
  struct Case {
    const char* key;
    const char* at0;
    const char* at16;
    const char* at4096;
  };
  const Case cases[] = {
      {"0102030405", "b2396305f03dc027ccc3524a0a1118a8", "6982944f18fc82d589c403a47a0d0919",
       "ff25b58995996707e51fbdf08b34d875"},
      {"01020304050607", "293f02d47f37c9b633f2af5285feb46b", "e620f1390d19bd84e2e0fd752031afc1",
       "e74b0b9731227fd37c0ec08a47ddd8b8"},
      {"0102030405060708090a", "ede3b04643e586cc907dc21851709902", "03516ba78f413beb223aa5d4d2df6711",
       "08b6be45124a43e2eb77953f84dc8553"},
      {"0102030405060708090a0b0c0d0e0f10", "9ac7cc9a609d1ef7b2932899cde41b97", "5248c4959014126a6e8a84f11d1a9e1c",
       "a36a4c301ae8ac13610ccbc12256cacc"},
  };
  for (const Case& c : cases) {
    std::string stream;
    // RC4 combines data and key stream by XOR, so encrypting zeros yields the key stream itself.
    // The length 4112 is 4096 + 16, just enough for the last window.
    ASSERT_TRUE(platform::Rc4(FromHex(c.key), std::string(4112, '\0'), stream)) << c.key;
    ASSERT_EQ(stream.size(), 4112u);
    EXPECT_EQ(ToHex(stream.substr(0, 16)), c.at0) << c.key;
    EXPECT_EQ(ToHex(stream.substr(16, 16)), c.at16) << c.key;
    EXPECT_EQ(ToHex(stream.substr(4096, 16)), c.at4096) << c.key;
    // Symmetric: running it again on the output gives the input back.
    std::string back;
    // This also shows that a call starts the key stream afresh: were the state carried over from
    // the call before, the zeros would not come back.
    ASSERT_TRUE(platform::Rc4(FromHex(c.key), stream, back));
    EXPECT_EQ(back, std::string(4112, '\0')) << c.key;
  }
  // The old content makes the next check meaningful: a refused call must empty the output, so that
  // a caller never goes on with earlier data.
  std::string out = "stale";
  EXPECT_FALSE(platform::Rc4("", "data", out));
  EXPECT_TRUE(out.empty());
  // Four bytes is just below the shortest accepted key, 5, and the 17 on the next line is just
  // above the longest, 16.
  EXPECT_FALSE(platform::Rc4("four", "data", out));
  EXPECT_FALSE(platform::Rc4(std::string(17, 'k'), "data", out));
  // Empty data with a good key succeeds and also leaves the output empty, so the return value
  // alone tells success from refusal.
  EXPECT_TRUE(platform::Rc4(std::string(16, 'k'), "", out));
  EXPECT_TRUE(out.empty());
}

// NIST SP 800-38A, F.1 (ECB) and F.2 (CBC): the same four plaintext blocks.
const char kAesPlain[] =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char kAesKey128[] = "2b3f4c92420bce57e3989dce43c2c7c5";
const char kAesKey192[] = "8efce3ba4155384898a7bdf66435bfbf5e4c0cdc298278fc";
const char kAesKey256[] = "603e01f07fb708a8cd9928c3910cfcdb4f14896a908d0f7920f142acd9071d5f";
const char kAesIv[] = "000102030405060708090a0b0c0d0e0f";

// ECB is tested in the encrypting direction and CBC in the decrypting one. Both sides of each
// comparison are four full blocks, 64 bytes, so padding is neither added on encryption nor
// stripped on decryption.
TEST(Crypto, AesVectors) {
  struct Case {
    const char* name;
    const char* key;
    // May be null, as for AES-192, and the ECB check is then skipped for that key size.
    const char* ecb;
    const char* cbc;
  };
  const Case cases[] = {
      {"AES-128", kAesKey128,
       "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
       "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4",
       "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
       "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
      {"AES-192", kAesKey192, nullptr,
       "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
       "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
      {"AES-256", kAesKey256,
       "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
       "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7",
       "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
       "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
  };
  const std::string plain = FromHex(kAesPlain);
  for (const Case& c : cases) {
    std::string out;
    if (c.ecb) {
      ASSERT_TRUE(platform::AesEcbEncrypt(FromHex(c.key), plain, out)) << c.name;
      EXPECT_EQ(ToHex(out), c.ecb) << c.name;
    }
    // The same output string is used again after the ECB call, so the result has to replace what
    // is in it, not be appended.
    ASSERT_TRUE(platform::AesCbcDecrypt(FromHex(c.key), FromHex(kAesIv), FromHex(c.cbc), out)) << c.name;
    EXPECT_EQ(ToHex(out), kAesPlain) << c.name;
    // One block at a time, chaining by hand as the reader does: the second
    // block decrypts with the first ciphertext block as its IV.
    const std::string cipher = FromHex(c.cbc);
    // CBC recovers a block by decrypting it and XORing the ciphertext block before it. A caller
    // can therefore begin at any block if it passes the preceding 16 ciphertext bytes as the IV.
    ASSERT_TRUE(platform::AesCbcDecrypt(FromHex(c.key), cipher.substr(0, 16), cipher.substr(16, 16), out));
    EXPECT_EQ(out, plain.substr(16, 16)) << c.name;
  }
}

// Data must be a multiple of 16 bytes, the IV 16 bytes, and the key one of the AES lengths 16, 24
// or 32. Each refused call breaks one of these rules and keeps the others, so a failure points at
// the rule that is no longer checked.
TEST(Crypto, AesRefusesWrongSizes) {
  const std::string key = FromHex(kAesKey128);
  const std::string iv = FromHex(kAesIv);
  std::string out = "stale";
  EXPECT_FALSE(platform::AesCbcDecrypt(key, iv, std::string(15, 'x'), out));
  EXPECT_TRUE(out.empty());
  // A 20-byte key lies between two valid lengths, so a check of the smallest and largest length
  // alone would let it through.
  EXPECT_FALSE(platform::AesCbcDecrypt(std::string(20, 'k'), iv, std::string(16, 'x'), out));
  EXPECT_FALSE(platform::AesCbcDecrypt(key, iv.substr(0, 8), std::string(16, 'x'), out));
  EXPECT_FALSE(platform::AesEcbEncrypt(key, std::string(17, 'x'), out));
  EXPECT_FALSE(platform::AesEcbEncrypt(std::string(), std::string(16, 'x'), out));
  // Zero blocks are a valid multiple of 16: the call succeeds with empty output and does not
  // demand a padding block.
  EXPECT_TRUE(platform::AesCbcDecrypt(key, iv, std::string(), out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(platform::AesEcbEncrypt(key, std::string(), out));
  EXPECT_TRUE(out.empty());
}

}  // namespace
