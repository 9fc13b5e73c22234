/*
 * Encodes bytes to standard padded Base64 and decodes it back; decoding collects 6-bit values and
 * emits a byte whenever 8 bits have gathered.
 */
#include "cdp_engine/base64.h"

#include <array>

namespace cdp {
namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string encodeBase64(const uint8_t* data, size_t size) {
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  size_t i = 0;
  // Each 3 bytes become 4 characters of 6 bits each.
  for (; i + 3 <= size; i += 3) {
    uint32_t block = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += kAlphabet[block >> 18];
    out += kAlphabet[(block >> 12) & 63];
    out += kAlphabet[(block >> 6) & 63];
    out += kAlphabet[block & 63];
  }
  // One leftover byte gives two characters and "==", two give three characters and "=".
  if (size - i == 1) {
    uint32_t block = data[i] << 16;
    out += kAlphabet[block >> 18];
    out += kAlphabet[(block >> 12) & 63];
    out += "==";
  } else if (size - i == 2) {
    uint32_t block = (data[i] << 16) | (data[i + 1] << 8);
    out += kAlphabet[block >> 18];
    out += kAlphabet[(block >> 12) & 63];
    out += kAlphabet[(block >> 6) & 63];
    out += '=';
  }
  return out;
}

std::vector<uint8_t> decodeBase64(std::string_view text) {
  // Built once, thread-safely: frames are decoded on the reader thread.
  static const auto values = [] {
    std::array<int8_t, 256> table;
    table.fill(-1);
    for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
  }();
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  uint32_t block = 0;
  int bits = 0;
  for (char c : text) {
    int8_t value = values[static_cast<uint8_t>(c)];
    // '=' is not in the table, so padding is skipped, and leftover bits under 8 at the end are
    // dropped.
    if (value < 0) continue;
    block = (block << 6) | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // Worked example: "TQ==" gives 19 then 16; after 12 bits, 4 remain and (19<<6|16)>>4 is 77,
      // one byte 'M'.
      out.push_back(static_cast<uint8_t>(block >> bits));
    }
  }
  return out;
}

}  // namespace cdp
