// The system's file and folder choosers, owned by the program's active window.
#pragma once

#include "base/text_convert.h"

namespace forms {

// The open-file dialog. `filter` is a description and a pattern joined by "|",
// such as "所有文件(*.*)|*.*". Returns the chosen path, or "" when cancelled.
AnsiText chooseOpenFile(const AnsiText& filter);

// The folder browser: a title line and an edit box for typing a path; folders
// only. Returns the chosen folder's path, or "" when cancelled.
AnsiText chooseFolder(const AnsiText& title);

}  // namespace forms
