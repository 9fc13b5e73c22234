// OwnedHandle closes what it owns exactly once, whichever way it goes.
#include <gtest/gtest.h>
#include <windows.h>

#include <utility>

#include "base/owned_handle.h"

namespace {

// A handle that is still open answers GetHandleInformation.
bool isOpen(HANDLE handle) {
  // Only whether the call succeeds matters; the flags are never read, and a handle that has been
  // closed makes the call fail.
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) != 0;
}

// Each call makes a fresh, unnamed, auto-reset event that starts unsignalled, so every test gets
// distinct handles; it returns null on failure.
HANDLE newEvent() { return CreateEventW(nullptr, FALSE, FALSE, nullptr); }

TEST(OwnedHandle, ClosesAtScopeEnd) {
  HANDLE raw = newEvent();
  ASSERT_NE(raw, nullptr);
  {
    // The owner's destructor at the closing brace is what closes `raw`, as the check after the
    // block shows.
    KernelHandle owner(raw);
    EXPECT_TRUE(owner.valid());
    EXPECT_TRUE(isOpen(raw));
  }
  EXPECT_FALSE(isOpen(raw));
}

TEST(OwnedHandle, CloseReportsAndForgets) {
  HANDLE raw = newEvent();
  KernelHandle owner(raw);
  EXPECT_TRUE(owner.close());
  EXPECT_FALSE(owner.valid());
  EXPECT_FALSE(isOpen(raw));
  // A second close on an emptied owner still reports true.
  EXPECT_TRUE(owner.close());  // nothing left to close
}

TEST(OwnedHandle, NoHandleIsEitherFailureValue) {
  EXPECT_FALSE(KernelHandle().valid());
  EXPECT_FALSE(KernelHandle(nullptr).valid());
  EXPECT_FALSE(KernelHandle(INVALID_HANDLE_VALUE).valid());
  // close() on an owner holding INVALID_HANDLE_VALUE still reports true.
  EXPECT_TRUE(KernelHandle(INVALID_HANDLE_VALUE).close());
}

TEST(OwnedHandle, MoveHandsOverOwnership) {
  HANDLE first = newEvent();
  HANDLE second = newEvent();
  KernelHandle a(first);
  KernelHandle b(second);
  b = std::move(a);  // closes `second`, takes `first`
  EXPECT_FALSE(isOpen(second));
  EXPECT_TRUE(isOpen(first));
  // The moved-from owner is empty, so its destructor leaves `first` alone.
  EXPECT_FALSE(a.valid());
  KernelHandle c(std::move(b));
  EXPECT_EQ(c.get(), first);
  // `c` is now empty, so its destructor at the end of the test closes nothing more.
  c.close();
  EXPECT_FALSE(isOpen(first));
}

TEST(OwnedHandle, FindHandleClosesAListing) {
  wchar_t folder[MAX_PATH];
  ASSERT_NE(GetSystemDirectoryW(folder, MAX_PATH), 0u);
  std::wstring pattern = std::wstring(folder) + L"\\*";
  WIN32_FIND_DATAW found;
  FindHandle listing(FindFirstFileW(pattern.c_str(), &found));
  ASSERT_TRUE(listing.valid());
  HANDLE raw = listing.get();
  EXPECT_TRUE(listing.close());
  EXPECT_FALSE(FindNextFileW(raw, &found));  // the listing is gone
  // FindFirstFileW fails with INVALID_HANDLE_VALUE rather than null, so this checks that
  // FindHandle treats that value as empty.
  FindHandle missing(FindFirstFileW(L"C:\\no such folder\\*", &found));
  EXPECT_FALSE(missing.valid());
}

}  // namespace
