// Command-line arguments: links, torrent files and everything else.
#include <gtest/gtest.h>
#include <windows.h>

#include "desktop/launch_request.h"
#include "tests/desktop/desktop_test_support.h"

using namespace desktop;
using namespace desktoptest;

// Checks how newDownloadFor turns one command-line argument and the start folder into a
// NewDownload. A link comes back ok with data {"uri"} as given, and a torrent or metalink file ok
// with its name and its bytes in Base64. Anything else comes back not ok with a problem message to
// show instead of a dialog. The tests also cover the size limits kMaxLinkUnits and
// kMaxTorrentBytes, and encodeBase64 on its own.
TEST(LaunchRequest, LinksGoToTheDialogAsTheyAre) {
  for (const wchar_t* link : {L"magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567&dn=%E4%B8%AD",
                              L"https://example.org/a.iso", L"HTTP://EXAMPLE.ORG/B", L"ftp://host/c.bin"}) {
    NewDownload request = newDownloadFor(link, L"C:\\");
    EXPECT_TRUE(request.ok) << utf8(link);
    EXPECT_EQ(request.data, (Json{{"uri", utf8(link)}}));
  }
}

TEST(LaunchRequest, OtherArgumentsGetAMessageInsteadOfADialog) {
  // The part after the prefix alone is kMaxLinkUnits long, so the whole link is over the limit.
  const std::wstring tooLong = L"https://example.org/" + std::wstring(kMaxLinkUnits, L'a');
  for (const std::wstring& argument :
       std::vector<std::wstring>{L"javascript:alert(1)", L"file:///C:/a.torrent", L"magnet:xt", L"-h",
                                 L"https://example.org/a b", L"https://example.org/\x0001", tooLong,
                                 L"C:\\does\\not\\exist.torrent", L"C:\\Windows\\notepad.exe"}) {
    NewDownload request = newDownloadFor(argument, L"C:\\");
    EXPECT_FALSE(request.ok) << utf8(argument.substr(0, 60));
    EXPECT_FALSE(request.problem.empty());
  }
}

TEST(LaunchRequest, ATorrentFileIsReadAndHandedOverWithItsName) {
  support::ScratchFolder folder(L"lk-launch");
  std::string bytes = "d4:infod4:name1:a6:lengthi1ee";
  // Zero and high bytes check that the file is carried as raw bytes, not as text.
  bytes += std::string("\0\xff\x80", 3);
  ASSERT_TRUE(writeFile(folder.file(L"种子 1.torrent"), bytes));
  // An extension in upper case, still taken.
  ASSERT_TRUE(writeFile(folder.file(L"b.META4"), "<metalink/>"));
  NewDownload request = newDownloadFor(folder.file(L"种子 1.torrent"), L"C:\\");
  ASSERT_TRUE(request.ok) << utf8(request.problem);
  EXPECT_EQ(request.data["name"], "种子 1.torrent");
  EXPECT_EQ(request.data["torrent"], encodeBase64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
  // Relative to the folder the program was started in.
  request = newDownloadFor(L"b.META4", folder.path());
  ASSERT_TRUE(request.ok) << utf8(request.problem);
  EXPECT_EQ(request.data["name"], "b.META4");
}

TEST(LaunchRequest, ATorrentOverSixtyFourMebibytesIsRefusedWithAMessage) {
  support::ScratchFolder folder(L"lk-launch");
  const std::wstring big = folder.file(L"big.torrent");
  HANDLE file = CreateFileW(big.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size;
  // Moving the end one byte past the limit makes a file of that size without writing its contents.
  size.QuadPart = kMaxTorrentBytes + 1;
  SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
  SetEndOfFile(file);
  CloseHandle(file);
  NewDownload request = newDownloadFor(big, L"C:\\");
  EXPECT_FALSE(request.ok);
  EXPECT_NE(request.problem.find(L"64 MiB"), std::wstring::npos) << utf8(request.problem);
  // Exactly the limit is still taken.
  file = CreateFileW(big.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  size.QuadPart = kMaxTorrentBytes;
  SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
  SetEndOfFile(file);
  CloseHandle(file);
  EXPECT_TRUE(newDownloadFor(big, L"C:\\").ok);
}

TEST(LaunchRequest, Base64MatchesTheStandardAlphabetAndPadding) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\xfd", "//79"}};
  for (const auto& [plain, encoded] : cases)
    EXPECT_EQ(encodeBase64(reinterpret_cast<const unsigned char*>(plain.data()), plain.size()), encoded);
}
