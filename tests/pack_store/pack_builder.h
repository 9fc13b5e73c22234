#pragma once
// Builds "wke_res" packs in memory for tests, the way tools/make_pack.py
// lays them out: header, table, filler, then the members' bytes.

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/text_convert.h"

struct PackMember {
  AnsiText name;
  ByteArray data;
};

inline void putInt32(ByteArray& pack, size_t offset, int32_t value) {
  std::memcpy(pack.data() + offset, &value, sizeof value);
}

inline int32_t getInt32(const ByteArray& pack, size_t offset) {
  int32_t value;
  std::memcpy(&value, pack.data() + offset, sizeof value);
  return value;
}

// Offset just past the member table of a pack made by buildPack.
inline size_t tableEnd(const std::vector<PackMember>& members) {
  size_t end = 16;
  for (const PackMember& member : members) end += member.name.size() + 8;
  return end;
}

// Offset of member `index`'s (1-based) size field.
inline size_t sizeFieldOffset(const std::vector<PackMember>& members, size_t index) {
  size_t at = 16;
  for (size_t i = 1; i < index; ++i) at += members[i - 1].name.size() + 8;
  return at + members[index - 1].name.size() + 2;
}

inline ByteArray buildPack(const std::vector<PackMember>& members, size_t filler = 32) {
  ByteArray pack = {'w', 'k', 'e', '_', 'r', 'e', 's', 0};
  pack.resize(16);
  putInt32(pack, 8, static_cast<int32_t>(tableEnd(members) + filler));
  putInt32(pack, 12, static_cast<int32_t>(members.size()));
  for (const PackMember& member : members) {
    pack.insert(pack.end(), member.name.begin(), member.name.end());
    pack.push_back(0);  // end of name
    pack.push_back(0);  // reserved
    const size_t sizeAt = pack.size();
    pack.resize(pack.size() + 6);
    putInt32(pack, sizeAt, static_cast<int32_t>(member.data.size()));
  }
  pack.resize(pack.size() + filler);
  for (const PackMember& member : members) pack.insert(pack.end(), member.data.begin(), member.data.end());
  return pack;
}

inline ByteArray patternBytes(size_t count, uint8_t seed) {
  ByteArray bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}
