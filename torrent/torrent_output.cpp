/*
 * Writes a file all or nothing: the bytes go to a fresh temporary file in the target folder, are
 * flushed and closed, and only then moved over the final name. A test limit can cap each write so
 * that a full disk can be simulated.
 */
#include "torrent/torrent_output.h"

#include <windows.h>

#include <atomic>

#include "base/owned_handle.h"

namespace {

// A negative value means no limit.
std::atomic<int64_t> writeLimitForTesting{-1};

bool writeAll(HANDLE file, const ByteArray& bytes) {
  DWORD toWrite = static_cast<DWORD>(bytes.size());
  int64_t limit = writeLimitForTesting.load();
  if (limit >= 0 && limit < static_cast<int64_t>(toWrite)) toWrite = static_cast<DWORD>(limit);
  DWORD written = 0;
  if (toWrite != 0 && !WriteFile(file, bytes.data(), toWrite, &written, nullptr)) return false;
  // A capped write succeeds but leaves `written` short, so this comparison reports failure. Empty
  // input skips WriteFile and passes with 0 == 0.
  return written == bytes.size();
}

}  // namespace

void setWriteLimitForTesting(int64_t maxBytes) { writeLimitForTesting.store(maxBytes); }

bool writeFileReplacing(const std::wstring& folder, const std::wstring& fileName, const ByteArray& bytes) {
  // WriteFile takes a DWORD count, so anything larger is refused.
  if (bytes.size() > 0xFFFFFFFFu) return false;
  wchar_t temporary[MAX_PATH + 1];
  // Creates a new, empty file of a unique name in the save folder, so the
  // final move stays on one volume.
  if (GetTempFileNameW(folder.c_str(), L"lkt", 0, temporary) == 0) return false;

  bool written = false;
  {
    KernelHandle file(
        CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Each step runs only if the previous one succeeded. The handle was opened without sharing, so
    // it must be closed before the move.
    written = file.valid() && writeAll(file.get(), bytes) && FlushFileBuffers(file.get()) && file.close();
  }
  std::wstring finalPath = folder + fileName;
  if (written && MoveFileExW(temporary, finalPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  // The destination is untouched on every failure path.
  DeleteFileW(temporary);
  return false;
}
