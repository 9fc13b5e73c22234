// Values the program hands to its page before any script of the page runs.
//
// The page carries one fixed run of 512 bytes in a meta element:
//   <meta name="larkspan-host" content="@@larkspan-host@@           ...">
// After the pack is loaded and before the page is, fillHostValues writes
//   name=value&name=value...
// over that run in the store's copy, values percent-encoded (only
// A-Z a-z 0-9 % . _ ~ - appear), padded with blanks to the same length, so
// the page's size never changes. A value that no longer fits is left out,
// never cut. In a plain browser the marker stays and the page knows it runs
// without the program.
#pragma once

#include <string>
#include <vector>

class PackStore;

namespace bridge {

inline constexpr char kHostValuesMarker[] = "@@larkspan-host@@";
inline constexpr size_t kHostValuesLength = 512;
inline constexpr char kPageMember[] = "index.html";

// Remembers `value` (bytes, UTF-8 for text) under `name` for the page,
// replacing an earlier value of that name. Names are 1 to 32 of
// A-Z a-z 0-9 _; false (nothing kept) for any other name.
bool setHostValue(const std::string& name, const std::string& value);
// Forgets every value (tests).
void clearHostValues();

// The run as it will be written: the values in the order they were first
// set, each left out when it would pass the 512 bytes, blanks after them.
std::string hostValuesRun();
// "%41b" style encoding of every byte outside A-Z a-z 0-9 . _ ~ -.
std::string percentEncode(const std::string& bytes);

// Writes the run over the marker in the store's "index.html". False when the
// member or its placeholder (the marker followed by blanks to 512 bytes and
// a closing quote) is not there; nothing is written then.
bool fillHostValues(PackStore& store);

}  // namespace bridge
