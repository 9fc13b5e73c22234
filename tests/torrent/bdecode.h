// A small bencode reader for checking what the maker wrote. The program
// itself only writes bencode; this lives with the tests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/text_convert.h"

struct BValue {
  enum Kind { kNone, kInt, kString, kList, kDict } kind = kNone;
  int64_t number = 0;
  std::string text;
  std::vector<BValue> items;
  // Keys in the order they stand in the file.
  std::vector<std::pair<std::string, BValue>> entries;

  // The value of `key` in a dictionary, or a kNone value.
  const BValue& operator[](const std::string& key) const;
  bool has(const std::string& key) const { return (*this)[key].kind != kNone; }
};

// The value encoded in `bytes`; kNone when they are not exactly one valid value.
BValue bdecode(const ByteArray& bytes);
