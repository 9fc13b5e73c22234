// The page's actions on a task's files: "open", "reveal" and "trash".
//
//   open   { path }          the file with its program (a folder in Explorer);
//                            a type that can run code asks the user first
//   reveal { path }          Explorer showing the folder, the item selected
//   trash  { name, paths }   after the user agrees in a native box, the
//                            existing ones go to the Recycle Bin
// Paths are checked by checkTaskPath (task_paths.h). "open" and "reveal"
// need a click or key of the user since the last of them (user_input.h).
#pragma once

#include <string>

namespace desktop {

void registerFileActions();

// Whether opening a file of this name may run code (by its extension).
bool mayRunCode(const std::wstring& path);

}  // namespace desktop
