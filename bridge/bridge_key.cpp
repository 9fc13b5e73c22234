// The per-run key every message of the page must carry. The page gets it as
// a host value; a document of any other origin cannot read it.
#include <windows.h>
#include <bcrypt.h>

#include "bridge/bridge.h"

namespace bridge {

const std::string& bridgeKey() {
  static const std::string key = [] {
    unsigned char bytes[16] = {};
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
      return std::string();
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
      text += digits[b >> 4];
      text += digits[b & 15];
    }
    return text;
  }();
  return key;
}

}  // namespace bridge
