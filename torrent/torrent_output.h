// Writing the finished .torrent: all or nothing.
#pragma once

#include <cstdint>
#include <string>

#include "base/text_convert.h"

// Writes `bytes` to a temporary file in `folder` (a full path ending in "\")
// and moves it over `folder` + `fileName` only when every byte is written.
// On failure the temporary file is removed and an existing file of that name
// is left as it was.
bool writeFileReplacing(const std::wstring& folder, const std::wstring& fileName, const ByteArray& bytes);

// For tests: the writes after this call deliver at most `maxBytes` bytes, as
// a full disk would; a negative value lifts the limit.
void setWriteLimitForTesting(int64_t maxBytes);
