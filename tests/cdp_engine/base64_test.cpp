// Page bytes go to the browser in base64 and frames come back in it.
#include "cdp_engine/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string decodedText(std::string_view encoded) {
  std::vector<uint8_t> bytes = cdp::decodeBase64(encoded);
  return std::string(bytes.begin(), bytes.end());
}

TEST(Base64, TheStandardsVectorsBothWays) {
  // Lengths 0 to 6 cover each remainder mod 3: one leftover byte gives two padding signs, two give
  // one, and none gives none.
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : vectors) {
    std::string text = plain;
    EXPECT_EQ(cdp::encodeBase64(reinterpret_cast<const uint8_t*>(text.data()), text.size()), encoded) << plain;
    EXPECT_EQ(decodedText(encoded), plain) << encoded;
  }
}

// Encoding all 256 byte values uses every letter of the alphabet, including the last two, '+' and
// '/', and the bytes must decode back unchanged.
TEST(Base64, EveryByteValueAndTheLastTwoLetters) {
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  const std::string encoded = cdp::encodeBase64(all.data(), all.size());
  EXPECT_NE(encoded.find('+'), std::string::npos);
  EXPECT_NE(encoded.find('/'), std::string::npos);
  EXPECT_EQ(cdp::decodeBase64(encoded), all);
}

TEST(Base64, LineBreaksAndStrayCharactersAreSkipped) {
  // Whitespace and characters outside the alphabet are skipped rather than refused, so "*!"
  // decodes to nothing instead of failing.
  EXPECT_EQ(decodedText("Zm9v\r\nYmFy"), "foobar");
  EXPECT_EQ(decodedText("Zm9v YmE=\n"), "fooba");
  EXPECT_EQ(decodedText("*!"), "");
}

}  // namespace
