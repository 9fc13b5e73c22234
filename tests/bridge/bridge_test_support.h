// Building the page's messages and reading the program's scripts, for the
// bridge's tests.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "bridge/bridge.h"

namespace bridgetest {

inline std::string utf8Of(const std::wstring& text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string result(size > 0 ? size - 1 : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
  return result;
}

// The stand-in records a script's UTF-16 text as the hex of its bytes, zero
// unit included; this gives it back as UTF-8.
inline std::string fromHexUtf16(const std::string& hex) {
  std::wstring text;
  for (size_t i = 0; i + 3 < hex.size(); i += 4) {
    const unsigned unit = std::stoul(hex.substr(i + 2, 2) + hex.substr(i, 2), nullptr, 16);
    if (unit == 0) break;
    text += static_cast<wchar_t>(unit);
  }
  return utf8Of(text);
}

// As the page's encodeURIComponent does.
inline std::string encodeComponent(const std::string& text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        std::string("-_.!~*'()").find(static_cast<char>(c)) != std::string::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

inline std::string messageUrl(const bridge::Json& message) { return "larkspan:" + encodeComponent(message.dump()); }

inline std::string messageUrl(uint64_t id, const std::string& action, const bridge::Json& args = bridge::Json::object(),
                              const std::string& key = bridge::bridgeKey()) {
  return messageUrl(bridge::Json{{"key", key}, {"id", id}, {"action", action}, {"args", args}});
}

// The JSON handed to larkspanHost.receive in a script of the program; a
// discarded value when the script is not such a call.
inline bridge::Json receivedBy(const std::string& script) {
  const std::string prefix = "window.larkspanHost&&window.larkspanHost.receive(";
  if (script.rfind(prefix, 0) != 0 || script.empty() || script.back() != ')') return bridge::Json::value_t::discarded;
  return bridge::Json::parse(script.substr(prefix.size(), script.size() - prefix.size() - 1), nullptr, false);
}

}  // namespace bridgetest
