#include "base/file_replace.h"

#include <windows.h>

#include <vector>

namespace {

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() { close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  void close() {
    if (valid()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

// Settings files are small; anything larger than this is not one.
const LONGLONG kLargestFile = 16 * 1024 * 1024;

AnsiText folderOf(const AnsiText& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == AnsiText::npos ? AnsiText(".") : path.substr(0, slash);
}

}  // namespace

bool readWholeFile(const AnsiText& path, std::string& bytes) {
  bytes.clear();
  FileHandle file(CreateFileW(wideChars(toWide(path)), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > kLargestFile) return false;
  std::string content(static_cast<size_t>(size.QuadPart), '\0');
  size_t done = 0;
  while (done < content.size()) {
    DWORD got = 0;
    DWORD want = static_cast<DWORD>(content.size() - done);
    if (!ReadFile(file.get(), &content[done], want, &got, nullptr)) return false;
    if (got == 0) break;  // the file shrank meanwhile: keep what was there
    done += got;
  }
  content.resize(done);
  bytes.swap(content);
  return true;
}

bool replaceFileAtomically(const AnsiText& path, const std::string& bytes) {
  // The temporary file must lie in the same folder: a move across volumes
  // would be a copy, and a copy can be cut short.
  std::vector<wchar_t> temp(MAX_PATH + 1);
  if (!GetTempFileNameW(wideChars(toWide(folderOf(path))), L"lks", 0, temp.data())) return false;

  bool written = false;
  {
    FileHandle file(CreateFileW(temp.data(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.valid()) {
      size_t done = 0;
      written = true;
      while (done < bytes.size()) {
        DWORD put = 0;
        DWORD want = static_cast<DWORD>(bytes.size() - done);
        if (!WriteFile(file.get(), bytes.data() + done, want, &put, nullptr) || put == 0) {
          written = false;  // a full disk ends here: the old file stays
          break;
        }
        done += put;
      }
      if (written && !FlushFileBuffers(file.get())) written = false;
    }
  }
  if (written &&
      MoveFileExW(temp.data(), wideChars(toWide(path)), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  DeleteFileW(temp.data());
  return false;
}
