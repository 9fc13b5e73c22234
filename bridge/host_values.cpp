/*
 * Keeps name and value pairs in a process-wide vector, in the order each name was first set,
 * renders them as one fixed 512-byte run, and writes that run over the placeholder in the store's
 * copy of the page. A value reaches the page only if setHostValue ran before fillHostValues, since
 * each fill rebuilds the run from what is kept at that moment.
 */
#include "bridge/host_values.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "resources/pack_store.h"

namespace bridge {
namespace {

// Lookup is a linear scan, so a name set again keeps its first position.
std::vector<std::pair<std::string, std::string>>& values() {
  static std::vector<std::pair<std::string, std::string>> kept;
  return kept;
}

bool validName(const std::string& name) {
  if (name.empty() || name.size() > 32) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '~' || c == '-';
}

}  // namespace

bool setHostValue(const std::string& name, const std::string& value) {
  if (!validName(name)) return false;
  for (auto& [kept, keptValue] : values())
    if (kept == name) {
      keptValue = value;
      return true;
    }
  values().emplace_back(name, value);
  return true;
}

void clearHostValues() { values().clear(); }

std::string percentEncode(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

std::string hostValuesRun() {
  std::string run;
  for (const auto& [name, value] : values()) {
    // The first pair kept gets no leading '&'; for example the key's pair is "key=" plus 32 hex
    // digits, 36 bytes.
    std::string pair = (run.empty() ? "" : "&") + name + "=" + percentEncode(value);
    // Skipping rather than stopping lets a later, shorter pair still fit after a longer one is
    // dropped.
    if (run.size() + pair.size() > kHostValuesLength) continue;  // left out, never cut
    run += pair;
  }
  // Blank padding to exactly 512 bytes keeps the page's size unchanged by the overwrite.
  run.resize(kHostValuesLength, ' ');
  return run;
}

bool fillHostValues(PackStore& store) {
  const ByteArray page = store.memberData(kPageMember);
  const std::string text(page.begin(), page.end());
  const size_t at = text.find(kHostValuesMarker);
  // The marker's start needs 512 bytes of run plus the closing quote after it.
  if (at == std::string::npos || text.size() - at < kHostValuesLength + 1) return false;
  // The whole run must be the untouched placeholder, so nothing else of the
  // page can be overwritten.
  const size_t markerLength = std::strlen(kHostValuesMarker);
  // The run starts at the marker itself, so the marker is overwritten along with the blanks.
  for (size_t i = at + markerLength; i < at + kHostValuesLength; ++i)
    if (text[i] != ' ') return false;
  if (text[at + kHostValuesLength] != '"') return false;
  const std::string run = hostValuesRun();
  return store.overwriteMember(kPageMember, at,
                               {reinterpret_cast<const uint8_t*>(run.data()), run.size()});
}

}  // namespace bridge
