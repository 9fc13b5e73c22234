#include "app/engine_conf.h"

#include <windows.h>
#include <bcrypt.h>

#include "base/file_replace.h"

namespace {

const char kConfFileName[] = "aria2.conf";
// Written above the secret, so whoever opens the file knows where it came from
// and how to get a new one.
const char kSecretComment[] =
    "# 以下访问密钥由 Larkspan 首次启动时生成，页面会自动使用它。"
    "要换一个新的：删除这一行，结束 aria2c.exe，再启动 Larkspan。";

bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

AnsiText trimmed(const std::string& text, size_t begin, size_t end) {
  while (begin < end && isTrimmed(text[begin])) ++begin;
  while (end > begin && isTrimmed(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool isValidUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    unsigned minimum = 0;
    unsigned value = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, minimum = 0x80, value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, minimum = 0x800, value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, minimum = 0x10000, value = lead & 0x07;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;  // cut short at the end
    for (size_t k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

int portFrom(const AnsiText& text, int fallback) {
  if (text.empty() || text.size() > 5) return fallback;
  int port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return fallback;
    port = port * 10 + (c - '0');
  }
  return port >= 1024 && port <= 65535 ? port : fallback;  // aria2's own range
}

}  // namespace

AnsiText EngineConf::rpcUrl() const {
  return AnsiText(rpcSecure ? "https" : "http") + "://127.0.0.1:" + std::to_string(rpcPort) + "/jsonrpc";
}

AnsiText confValue(const std::string& text, const AnsiText& name) {
  AnsiText value;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    // A '#' anywhere but first is part of a name or a value, as aria2 reads it;
    // so is a byte-order mark before the first line's name.
    if (end > begin && text[begin] != '#') {
      size_t equals = text.find('=', begin);
      if (equals != std::string::npos && equals < end && trimmed(text, begin, equals) == name) {
        value = trimmed(text, equals + 1, end);
      }
    }
    begin = end + 1;
  }
  return value;
}

std::string withSecretAdded(const std::string& text, const AnsiText& secret) {
  const bool crlf = text.find("\r\n") != std::string::npos;
  const char* newline = crlf ? "\r\n" : "\n";
  std::string comment = kSecretComment;
  if (!isValidUtf8(text)) comment = gbk(kSecretComment);

  std::string result = text;
  if (!result.empty() && result.back() != '\n') result += newline;
  result += comment + newline;
  result += "rpc-secret=" + secret + newline;
  return result;
}

EngineConf parseEngineConf(const std::string& text) {
  EngineConf conf;
  conf.read = true;
  conf.secret = confValue(text, "rpc-secret");
  conf.source = conf.secret.empty() ? SecretSource::none : SecretSource::existing;
  conf.rpcEnabled = confValue(text, "enable-rpc") == "true";
  conf.rpcPort = portFrom(confValue(text, "rpc-listen-port"), 6800);
  conf.rpcSecure = confValue(text, "rpc-secure") == "true";
  conf.sessionFile = confValue(text, "save-session");
  conf.inputFile = confValue(text, "input-file");
  conf.logFile = confValue(text, "log");
  return conf;
}

AnsiText newSecret(size_t length) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const unsigned kAlphabetSize = sizeof(kAlphabet) - 1;               // 62
  const unsigned kUnbiasedLimit = 256 - 256 % kAlphabetSize;          // 248: bytes above would favour some letters
  AnsiText secret;
  unsigned char random[64];
  while (secret.size() < length) {
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, random, sizeof(random), BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      SecureZeroMemory(random, sizeof(random));
      return AnsiText();
    }
    for (unsigned char byte : random) {
      if (byte < kUnbiasedLimit && secret.size() < length) secret += kAlphabet[byte % kAlphabetSize];
    }
  }
  SecureZeroMemory(random, sizeof(random));
  return secret;
}

EngineConf prepareEngineConf(const AnsiText& runDirectory) {
  const AnsiText path = runDirectory + "\\" + kConfFileName;
  std::string text;
  if (!readWholeFile(path, text)) return EngineConf();

  EngineConf conf = parseEngineConf(text);
  if (conf.source == SecretSource::existing) return conf;

  // A file the user made read-only stays as it is. (Windows would refuse to
  // replace it anyway; Wine would not.)
  DWORD attributes = GetFileAttributesW(wideChars(toWide(path)));
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY)) return conf;

  AnsiText secret = newSecret();
  if (secret.empty()) return conf;
  // Only a secret that is in the file protects anything: the engine reads
  // the file, not us. If the write fails the page runs without one and says so.
  if (replaceFileAtomically(path, withSecretAdded(text, secret))) {
    conf.secret = secret;
    conf.source = SecretSource::created;
  }
  return conf;
}
