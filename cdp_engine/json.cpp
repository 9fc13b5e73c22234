/*
 * A small JSON reader and writer for protocol messages. parseJson runs a recursive-descent Parser
 * over a string_view, filling a Json tree in place: objects keep their members as ordered
 * key/value pairs, arrays their items, and scalars a kind with text, number or boolean. Lookups
 * scan members in order, so the first of duplicate keys wins and a missing key yields the shared
 * kNull. appendUtf8 encodes code points for string unescaping and other callers, and quoteJson
 * writes a string literal back.
 */
#include "cdp_engine/json.h"

#include <cstdlib>

namespace cdp {

// Writes one code point as 1 to 4 UTF-8 bytes chosen by range; U+00E9 gives 0xC3 0xA9.
void appendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

namespace {

// Returned by reference for missing keys, so it has static lifetime.
const Json kNull;

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  bool parseDocument(Json& out) {
    if (!parseValue(out, 0)) return false;
    skipSpace();
    // Anything but whitespace after the top value fails the whole parse.
    return at_ == text_.size();
  }

 private:
  // Deeper nesting than any protocol message has is refused rather than
  // risking the stack.
  static constexpr int kMaxDepth = 200;

  void skipSpace() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }

  bool literal(std::string_view word) {
    // substr stops at the end of text, so a truncated literal simply mismatches.
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool parseValue(Json& out, int depth) {
    // Depth grows by one per array or object level.
    if (depth > kMaxDepth) return false;
    skipSpace();
    if (at_ >= text_.size()) return false;
    char c = text_[at_];
    if (c == '{') return parseObject(out, depth);
    if (c == '[') return parseArray(out, depth);
    if (c == '"') {
      out.kind = Json::Kind::String;
      return parseString(out.text);
    }
    if (c == 't' && literal("true")) {
      out.kind = Json::Kind::Bool;
      out.boolean = true;
      return true;
    }
    if (c == 'f' && literal("false")) {
      out.kind = Json::Kind::Bool;
      return true;
    }
    // null leaves out as constructed; a letter starting no literal falls through to parseNumber,
    // which rejects it because no number character is found.
    if (c == 'n' && literal("null")) return true;
    return parseNumber(out);
  }

  bool parseNumber(Json& out) {
    size_t start = at_;
    // Takes the whole run of number characters, then requires strtod to use all of it: "1.5e3"
    // gives 1500, while "1-2" fails because strtod stops at '-'.
    while (at_ < text_.size() && (std::string_view("+-0123456789.eE").find(text_[at_]) != std::string_view::npos))
      ++at_;
    if (at_ == start) return false;
    std::string digits(text_.substr(start, at_ - start));
    char* end = nullptr;
    out.kind = Json::Kind::Number;
    out.number = std::strtod(digits.c_str(), &end);
    return end == digits.c_str() + digits.size();
  }

  bool hex4(uint32_t& value) {
    if (at_ + 4 > text_.size()) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text_[at_++];
      value <<= 4;
      if (c >= '0' && c <= '9')
        value |= c - '0';
      else if (c >= 'a' && c <= 'f')
        value |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        value |= c - 'A' + 10;
      else
        return false;
    }
    return true;
  }

  bool parseString(std::string& out) {
    ++at_;  // the opening quote
    out.clear();
    for (;;) {
      // Copy the plain run in one go: screencast frames are long strings.
      size_t run = at_;
      while (run < text_.size() && text_[run] != '"' && text_[run] != '\\') ++run;
      out.append(text_.data() + at_, run - at_);
      at_ = run;
      // Running out of text before the closing quote fails.
      if (at_ >= text_.size()) return false;
      if (text_[at_] == '"') {
        ++at_;
        return true;
      }
      ++at_;  // backslash
      if (at_ >= text_.size()) return false;
      char c = text_[at_++];
      switch (c) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          uint32_t code = 0;
          if (!hex4(code)) return false;
          if (code >= 0xD800 && code < 0xDC00 && text_.substr(at_, 2) == "\\u") {
            size_t back = at_;
            at_ += 2;
            uint32_t low = 0;
            if (hex4(low) && low >= 0xDC00 && low < 0xE000)
              code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            else
              at_ = back;
          }
          appendUtf8(out, code);
          break;
        }
        default:
          return false;
      }
    }
  }

  bool parseArray(Json& out, int depth) {
    ++at_;
    out.kind = Json::Kind::Array;
    skipSpace();
    if (at_ < text_.size() && text_[at_] == ']') {
      ++at_;
      return true;
    }
    for (;;) {
      // The element is appended first and then parsed in place, so the nested value is built
      // directly in the array.
      out.items.emplace_back();
      if (!parseValue(out.items.back(), depth + 1)) return false;
      skipSpace();
      if (at_ >= text_.size()) return false;
      if (text_[at_] == ',') {
        ++at_;
        continue;
      }
      if (text_[at_] == ']') {
        ++at_;
        return true;
      }
      return false;
    }
  }

  bool parseObject(Json& out, int depth) {
    ++at_;
    out.kind = Json::Kind::Object;
    skipSpace();
    if (at_ < text_.size() && text_[at_] == '}') {
      ++at_;
      return true;
    }
    for (;;) {
      skipSpace();
      // Keys must be strings; duplicates are all kept, in order.
      if (at_ >= text_.size() || text_[at_] != '"') return false;
      out.members.emplace_back();
      if (!parseString(out.members.back().first)) return false;
      skipSpace();
      if (at_ >= text_.size() || text_[at_] != ':') return false;
      ++at_;
      if (!parseValue(out.members.back().second, depth + 1)) return false;
      skipSpace();
      if (at_ >= text_.size()) return false;
      if (text_[at_] == ',') {
        ++at_;
        continue;
      }
      if (text_[at_] == '}') {
        ++at_;
        return true;
      }
      return false;
    }
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

const Json& Json::operator[](std::string_view key) const {
  for (const auto& member : members)
    if (member.first == key) return member.second;
  return kNull;
}

bool Json::has(std::string_view key) const {
  for (const auto& member : members)
    if (member.first == key) return true;
  return false;
}

bool parseJson(std::string_view text, Json& out) {
  // out is reset first so a reused Json loses members from an earlier parse; after a failure it
  // may hold a partial tree.
  out = Json();
  return Parser(text).parseDocument(out);
}

std::string quoteJson(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"')
      out += "\\\"";
    else if (c == '\\')
      out += "\\\\";
    else if (byte < 0x20) {
      out += "\\u00";
      out += hex[byte >> 4];
      out += hex[byte & 15];
    } else
      out += c;
  }
  out += '"';
  return out;
}

}  // namespace cdp
