// Base64 (RFC 4648, standard alphabet with padding): the protocol carries
// page bytes and screencast frames in it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cdp {

std::string encodeBase64(const uint8_t* data, size_t size);
// Characters outside the alphabet (line breaks) are skipped.
std::vector<uint8_t> decodeBase64(std::string_view text);

}  // namespace cdp
