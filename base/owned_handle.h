// OwnedHandle: the one owner of an operating-system handle, closed once.
//
//   KernelHandle process(started.hProcess);    // CloseHandle at scope end
//   FindHandle listing(FindFirstFileW(...));   // FindClose at scope end
//
// Both null and INVALID_HANDLE_VALUE mean "no handle", since Win32 answers a
// failure with one or the other depending on the function. It cannot be
// copied (a copy would close the handle twice); it can be moved.
#pragma once

#include <windows.h>

#include <utility>

template <BOOL(WINAPI* closeRoutine)(HANDLE)>
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() { close(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      close();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }

  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

  // Closes the handle now; false when closing it failed (a file's last
  // buffered write can fail here). Without a handle: true.
  bool close() {
    if (!valid()) return true;
    const bool closed = closeRoutine(handle_) != 0;
    handle_ = nullptr;
    return closed;
  }

 private:
  HANDLE handle_ = nullptr;
};

// Processes, threads, snapshots, files: closed with CloseHandle.
using KernelHandle = OwnedHandle<CloseHandle>;
// A FindFirstFile listing: closed with FindClose.
using FindHandle = OwnedHandle<FindClose>;
