// magnet: and .torrent for this user: what is written (HKCU only, quoted for
// a folder with blanks and Chinese), what starting through it does, and that
// removal puts back exactly what was there.
#include <gtest/gtest.h>
#include <windows.h>

#include "desktop/associations.h"
#include "tests/desktop/desktop_test_support.h"

using namespace desktop;
using namespace desktoptest;

namespace {

// Tests registerAssociations, removeAssociations and otherHandlers against the real registry of
// this user. The fixture deletes every key the tests may write before and after each test, so no
// test sees another's leftovers. Small helpers read, test and write default values, and commandFor
// builds the command line the shell would. Each test registers, checks what was written or starts
// a process through it, then removes and checks what is left.
std::wstring text(HKEY root, const std::wstring& key, const wchar_t* name = L"") {
  wchar_t buffer[2048] = {};
  DWORD size = sizeof buffer;
  // Reads only REG_SZ values. A missing key or value, another type, or a value longer than the
  // 2048-unit buffer gives "(none)", which keeps an absent value apart from an empty one.
  if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) return L"(none)";
  return buffer;
}

bool exists(HKEY root, const std::wstring& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

void setText(HKEY root, const std::wstring& key, const std::wstring& value) {
  HKEY opened = nullptr;
  // Creates the key with any missing parents and sets its default value; the byte count includes
  // the ending zero.
  RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr);
  RegSetValueExW(opened, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(opened);
}

// The command line the shell makes of a registered command for `argument`.
std::wstring commandFor(const std::wstring& command, const std::wstring& argument) {
  std::wstring line = command;
  // Replaces the first "%1" only and keeps the quotes around it, so "\"X.exe\" \"%1\"" with a link
  // holding "a b" stays one argument; a command without "%1" makes find return npos and replace
  // throw.
  line.replace(line.find(L"%1"), 2, argument);
  return line;
}

class Associations : public testing::Test {
 protected:
  void SetUp() override { clean(); }
  void TearDown() override { clean(); }
  // Other.torrent is written by the foreign-handler test and Software\Larkspan by registration
  // itself; deleting a key that is absent just fails quietly.
  void clean() {
    for (const wchar_t* key : {L"Software\\Classes\\magnet", L"Software\\Classes\\.torrent",
                               L"Software\\Classes\\Larkspan.torrent", L"Software\\Classes\\Other.torrent",
                               L"Software\\Larkspan"})
      RegDeleteTreeW(HKEY_CURRENT_USER, key);
  }
};

}  // namespace

TEST_F(Associations, RegisteringWritesQuotedCommandsUnderTheUsersClassesOnly) {
  const std::wstring exe = L"C:\\Program Files\\下载 工具\\Larkspan.exe";
  // The machine may already have a magnet key in HKLM, so the test compares with what was there
  // rather than expecting none.
  const bool machineMagnetBefore = exists(HKEY_LOCAL_MACHINE, L"Software\\Classes\\magnet");
  ASSERT_TRUE(registerAssociations(exe));
  // Both the program path, with its blanks and Chinese, and %1 are quoted, so the shell splits
  // neither.
  const std::wstring command = L"\"C:\\Program Files\\下载 工具\\Larkspan.exe\" \"%1\"";
  EXPECT_EQ(text(HKEY_CURRENT_USER, L"Software\\Classes\\magnet\\shell\\open\\command"), command);
  // An empty string rather than "(none)": the value must exist and be empty.
  EXPECT_EQ(text(HKEY_CURRENT_USER, L"Software\\Classes\\magnet", L"URL Protocol"), L"");
  EXPECT_EQ(text(HKEY_CURRENT_USER, L"Software\\Classes\\magnet"), L"URL:磁力链接");
  EXPECT_EQ(text(HKEY_CURRENT_USER, L"Software\\Classes\\magnet\\DefaultIcon"),
            L"\"C:\\Program Files\\下载 工具\\Larkspan.exe\",0");
  EXPECT_EQ(text(HKEY_CURRENT_USER, L"Software\\Classes\\.torrent"), L"Larkspan.torrent");
  EXPECT_EQ(text(HKEY_CURRENT_USER, L"Software\\Classes\\Larkspan.torrent\\shell\\open\\command"), command);
  EXPECT_EQ(exists(HKEY_LOCAL_MACHINE, L"Software\\Classes\\magnet"), machineMagnetBefore);
  EXPECT_FALSE(exists(HKEY_LOCAL_MACHINE, L"Software\\Classes\\Larkspan.torrent"));

  ASSERT_TRUE(removeAssociations());
  // Removal must clear Software\Larkspan too, not only the shell keys.
  for (const wchar_t* key : {L"Software\\Classes\\magnet", L"Software\\Classes\\.torrent",
                             L"Software\\Classes\\Larkspan.torrent", L"Software\\Larkspan"})
    EXPECT_FALSE(exists(HKEY_CURRENT_USER, key)) << utf8(key);
  // Once everything is gone, a second removal reports false.
  EXPECT_FALSE(removeAssociations()) << "nothing of ours is left to remove";
}

TEST_F(Associations, StartingThroughTheRegisteredCommandHandsOverTheWholeArgument) {
  support::ScratchFolder folder(L"lk-assoc");
  const std::wstring programFolder = folder.file(L"带 空格 的 程序");
  // A real folder with blanks and Chinese in its name, so the quoting is tried on an actual start.
  ASSERT_TRUE(CreateDirectoryW(programFolder.c_str(), nullptr));
  const std::wstring exe = programFolder + L"\\Larkspan.exe";
  ASSERT_TRUE(placeRecorder(exe));
  ASSERT_TRUE(registerAssociations(exe));
  // The link holds a blank and ampersands, which would split an unquoted argument.
  const std::wstring magnet = L"magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567&dn=a b&tr=udp://t:1";
  std::wstring line = commandFor(text(HKEY_CURRENT_USER, L"Software\\Classes\\magnet\\shell\\open\\command"), magnet);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // With no application name CreateProcessW takes the program from the quoted start of the line,
  // as the shell does; the line is passed writable because the call may change it in place.
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  // The wait's result is not checked; recordedArguments waits for the log on its own.
  WaitForSingleObject(process.hProcess, 20000);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Exactly one argument, the whole link, blank and ampersands included.
  EXPECT_EQ(recordedArguments(exe), std::vector<std::string>{utf8(magnet)}) << "exit code " << code << " of " << utf8(line);
}

TEST_F(Associations, AnotherHandlerIsNamedAndComesBackWhenOursIsRemoved) {
  // A foreign handler set up first: .torrent names Other.torrent, and magnet has a command but no
  // URL Protocol or DefaultIcon.
  setText(HKEY_CURRENT_USER, L"Software\\Classes\\.torrent", L"Other.torrent");
  setText(HKEY_CURRENT_USER, L"Software\\Classes\\Other.torrent\\shell\\open\\command", L"\"C:\\other.exe\" \"%1\"");
  setText(HKEY_CURRENT_USER, L"Software\\Classes\\magnet\\shell\\open\\command", L"\"C:\\other.exe\" \"%1\"");
  const std::wstring exe = L"C:\\L\\Larkspan.exe";
  // Both types lead to the same command, which the test expects listed once.
  EXPECT_EQ(otherHandlers(exe), std::vector<std::wstring>{L"\"C:\\other.exe\" \"%1\""});
  ASSERT_TRUE(registerAssociations(exe));
  EXPECT_TRUE(otherHandlers(exe).empty());
  // After the first registration the current values are ours, yet removal below still restores
  // Other.torrent, so a second registration must not overwrite what the first one noted.
  ASSERT_TRUE(registerAssociations(exe)) << "a second registration keeps the first notes";
  ASSERT_TRUE(removeAssociations());
  EXPECT_EQ(text(HKEY_CURRENT_USER, L"Software\\Classes\\.torrent"), L"Other.torrent");
  EXPECT_EQ(text(HKEY_CURRENT_USER, L"Software\\Classes\\magnet\\shell\\open\\command"), L"\"C:\\other.exe\" \"%1\"");
  // Values that were absent before registration are absent again, not left empty.
  EXPECT_EQ(text(HKEY_CURRENT_USER, L"Software\\Classes\\magnet", L"URL Protocol"), L"(none)");
  EXPECT_TRUE(exists(HKEY_CURRENT_USER, L"Software\\Classes\\magnet\\shell\\open\\command"));
  EXPECT_FALSE(exists(HKEY_CURRENT_USER, L"Software\\Classes\\magnet\\DefaultIcon"));
  EXPECT_FALSE(exists(HKEY_CURRENT_USER, L"Software\\Classes\\Larkspan.torrent"));
}

TEST_F(Associations, AValueSomeoneElseChangedSinceIsLeftAlone) {
  const std::wstring exe = L"C:\\L\\Larkspan.exe";
  ASSERT_TRUE(registerAssociations(exe));
  // Another program takes magnet over after our registration.
  setText(HKEY_CURRENT_USER, L"Software\\Classes\\magnet\\shell\\open\\command", L"\"C:\\newer.exe\" \"%1\"");
  ASSERT_TRUE(removeAssociations());
  // Removal leaves the newer command in place but still deletes our own class.
  EXPECT_EQ(text(HKEY_CURRENT_USER, L"Software\\Classes\\magnet\\shell\\open\\command"), L"\"C:\\newer.exe\" \"%1\"");
  EXPECT_FALSE(exists(HKEY_CURRENT_USER, L"Software\\Classes\\Larkspan.torrent"));
}
