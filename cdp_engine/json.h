// A small JSON reader and the quoting the DevTools protocol's messages need.
//
// The protocol's messages are one JSON object each; the engine reads a few
// fields of them and writes its commands as text, so a tree of values and a
// string quoter are all it takes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cdp {

struct Json {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string text;  // UTF-8
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;

  // The member `key` of an object; a null value when there is none.
  const Json& operator[](std::string_view key) const;
  bool has(std::string_view key) const;
  int64_t integer() const { return static_cast<int64_t>(number); }
  bool isNull() const { return kind == Kind::Null; }
};

// Parses one JSON text; false (and `out` unspecified) when it is malformed.
bool parseJson(std::string_view text, Json& out);

// `text` (UTF-8) as a JSON string literal, quotes included.
std::string quoteJson(std::string_view text);

// Appends the UTF-8 form of one Unicode code point.
void appendUtf8(std::string& out, uint32_t code);

}  // namespace cdp
