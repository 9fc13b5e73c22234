// The folder walk: every file under a source folder with its size and its
// path below that folder, in the file system's listing order, depth first.
// The list becomes the metainfo's "files" and the order the bytes are hashed in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/text_convert.h"

struct FileEntry {
  // From the directory listing, 64 bits.
  int64_t size = 0;
  // The source folder path as the caller gave it, the sub-folder names down
  // to the file, then the file's name; code page 936 as the metainfo carries them.
  std::vector<AnsiText> components;
  // The same components as UTF-16, exactly as on disk: a name code page 936
  // cannot represent is still opened by its real name.
  std::vector<std::wstring> wideComponents;
};

enum class WalkResult {
  complete,
  // The folder could not be made the current directory; nothing was added.
  folderNotEntered,
  // A sub-folder could not be entered or listed, or ".." failed: some files
  // may be missing from the list, so it must not be used.
  incomplete,
};

// The folder stack: the components of the folder being listed.
struct FolderStack {
  std::vector<AnsiText> names;
  std::vector<std::wstring> wideNames;
};

// Lists `folder` (for the first call the source folder path, for the
// recursive calls a sub-folder's bare name relative to the current directory)
// and appends its files to `files`. The walk makes every folder it lists the
// current directory and leaves the source folder current when it is done.
WalkResult listFolder(const std::wstring& folder, const AnsiText& folderText, std::vector<FileEntry>& files,
                      FolderStack& stack);

// A file's components joined with one "\" between each two.
std::wstring joinedWidePath(const FileEntry& entry);
