/*
 * Parses bencode by recursion over a cursor into the byte buffer: parse reads one value starting
 * at `at`, moves `at` just past it and fills a BValue, returning false on any malformed or
 * truncated input. bdecode accepts the result only when that one value ends exactly at the
 * buffer's end. Dictionary entries keep their order in the file, and lookup is a linear scan over
 * them.
 */
#include "bdecode.h"

namespace {

// Shared kNone value that operator[] returns by reference for an absent key, so lookups can be
// chained and still end in a kNone value.
const BValue kMissing;

bool parse(const ByteArray& bytes, size_t& at, BValue& out, int depth) {
  // Nesting deeper than 32 levels fails instead of recursing further.
  if (at >= bytes.size() || depth > 32) return false;
  char kind = static_cast<char>(bytes[at]);
  if (kind == 'i') {
    size_t end = at + 1;
    while (end < bytes.size() && bytes[end] != 'e') ++end;
    // Rejects a missing 'e' and also the empty "ie".
    if (end >= bytes.size() || end == at + 1) return false;
    out.kind = BValue::kInt;
    out.number = std::stoll(std::string(bytes.begin() + at + 1, bytes.begin() + end));
    at = end + 1;
    return true;
  }
  if (kind >= '0' && kind <= '9') {
    size_t colon = at;
    while (colon < bytes.size() && bytes[colon] != ':') ++colon;
    if (colon >= bytes.size()) return false;
    size_t count = std::stoull(std::string(bytes.begin() + at, bytes.begin() + colon));
    // The string must fit inside the buffer: for "3:ab", colon is 1 and count is 3, and 1 + 1 + 3
    // = 5 exceeds the size of 4.
    if (colon + 1 + count > bytes.size()) return false;
    out.kind = BValue::kString;
    out.text.assign(bytes.begin() + colon + 1, bytes.begin() + colon + 1 + count);
    at = colon + 1 + count;
    return true;
  }
  if (kind == 'l' || kind == 'd') {
    out.kind = kind == 'l' ? BValue::kList : BValue::kDict;
    ++at;
    while (at < bytes.size() && bytes[at] != 'e') {
      if (kind == 'l') {
        out.items.emplace_back();
        if (!parse(bytes, at, out.items.back(), depth + 1)) return false;
      } else {
        BValue key;
        if (!parse(bytes, at, key, depth + 1) || key.kind != BValue::kString) return false;
        out.entries.emplace_back(key.text, BValue());
        if (!parse(bytes, at, out.entries.back().second, depth + 1)) return false;
      }
    }
    // The buffer ran out before the closing 'e'.
    if (at >= bytes.size()) return false;
    ++at;
    return true;
  }
  return false;
}

}  // namespace

const BValue& BValue::operator[](const std::string& key) const {
  for (const auto& [name, value] : entries) {
    if (name == key) return value;
  }
  return kMissing;
}

BValue bdecode(const ByteArray& bytes) {
  BValue value;
  size_t at = 0;
  // Trailing bytes make the whole input invalid: "i1ex" parses "i1e" but leaves `at` at 3 against
  // a size of 4.
  if (!parse(bytes, at, value, 0) || at != bytes.size()) return BValue();
  return value;
}
