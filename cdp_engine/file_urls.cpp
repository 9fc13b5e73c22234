#include "cdp_engine/file_urls.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace cdp {
namespace {

std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Turns each % followed by two hex digits into that byte, so "a%20b" becomes "a b"; any other % is
// copied unchanged.
std::string percentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string fileUrl(const std::string& path) {
  std::string rest = path;
  if (lowerAscii(rest.substr(0, 5)) == "file:") rest = rest.substr(5);
  size_t start = rest.find_first_not_of("/\\");
  rest = start == std::string::npos ? std::string() : rest.substr(start);
  std::string url = "file:///";
  for (char c : rest) {
    // '%' is escaped too, so hookPath's decoding gives the literal back: "a%b" becomes "a%25b" and
    // decodes to "a%b".
    if (c == '\\')
      url += '/';
    else if (c == ' ')
      url += "%20";
    else if (c == '#')
      url += "%23";
    else if (c == '?')
      url += "%3F";
    else if (c == '%')
      url += "%25";
    else
      url += c;
  }
  return url;
}

std::string hookPath(const std::string& url) {
  std::string rest = url.substr(std::min<size_t>(5, url.size()));
  size_t start = rest.find_first_not_of('/');
  rest = start == std::string::npos ? std::string() : rest.substr(start);
  size_t end = rest.find_first_of("?#");
  if (end != std::string::npos) rest.resize(end);
  rest = percentDecode(rest);
  std::replace(rest.begin(), rest.end(), '/', '\\');
  return "file:\\\\" + rest;
}

std::string mimeType(const std::string& url) {
  // Matching runs on the lowercased URL with any query or fragment cut off, so "A.PNG?v=2" ends in
  // ".png" and gives image/png.
  std::string lower = lowerAscii(url);
  size_t end = lower.find_first_of("?#");
  if (end != std::string::npos) lower.resize(end);
  auto endsWith = [&](const char* suffix) {
    size_t n = strlen(suffix);
    return lower.size() >= n && lower.compare(lower.size() - n, n, suffix) == 0;
  };
  if (endsWith(".html") || endsWith(".htm")) return "text/html";
  if (endsWith(".js")) return "text/javascript";
  if (endsWith(".css")) return "text/css";
  if (endsWith(".json")) return "application/json";
  if (endsWith(".svg")) return "image/svg+xml";
  if (endsWith(".png")) return "image/png";
  if (endsWith(".jpg") || endsWith(".jpeg")) return "image/jpeg";
  if (endsWith(".gif")) return "image/gif";
  if (endsWith(".ico")) return "image/x-icon";
  return "application/octet-stream";
}

}  // namespace cdp
