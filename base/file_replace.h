// Reading a small file whole, and replacing one all or nothing.
//
// A settings file that is cut short by a crash or a full disk is worse than
// an old one, so a new content is written to a temporary file in the same
// folder, flushed, and only then moved over the old file in one step.
#pragma once

#include "base/text_convert.h"

// The whole content of the file, in `bytes`. False when it cannot be opened or
// read; `bytes` is then empty.
bool readWholeFile(const AnsiText& path, std::string& bytes);

// Writes `bytes` to a new file beside `path`, flushes it and moves it over
// `path` (MoveFileExW with replace and write-through). On any failure the old
// file is left as it was and the temporary file is removed; false is returned.
bool replaceFileAtomically(const AnsiText& path, const std::string& bytes);
