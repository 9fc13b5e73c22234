// The folder walk: every file under a source folder with its size and its
// path below that folder, in the file system's listing order, depth first.
// The list becomes the metainfo's "files" and the order the bytes are hashed in.
//
// The walk works on full paths only: it never changes the process's current
// directory, which other threads (and the web view's file reads) rely on.
#pragma once

#include <atomic>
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
  // The same components as UTF-16, exactly as on disk (the first one the
  // source folder's full path): a name code page 936 cannot represent is
  // still opened by its real name.
  std::vector<std::wstring> wideComponents;
};

enum class WalkResult {
  complete,
  // The source folder does not exist or is not a folder; nothing was added.
  folderNotEntered,
  // A folder could not be listed to its end: some files may be missing from
  // the list, so it must not be used.
  incomplete,
  // `cancel` was set during the walk.
  cancelled,
};

// Appends the files under `folder` (a full path) to `files`. `folderText` is
// the source path as the caller gave it, the first component of every entry.
// `cancel` (may be null) is looked at between entries.
WalkResult listFolder(const std::wstring& folder, const AnsiText& folderText, std::vector<FileEntry>& files,
                      const std::atomic<bool>* cancel = nullptr);

// A file's components joined with one "\" between each two: its full path.
std::wstring joinedWidePath(const FileEntry& entry);

// A full path as the W file functions take it at any length: paths that
// reach MAX_PATH get the "\\?\" form ("\\?\UNC\" for a share), which has no
// length limit but is taken literally, so the path must already be full and
// use "\" only. Shorter paths are left as they are.
std::wstring longPathForm(const std::wstring& fullPath);
