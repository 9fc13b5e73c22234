// A pack written by tools/make_pack.py at build time (see CMakeLists.txt)
// loads and gives back each source file's bytes under the name it was given.

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "resources/pack_store.h"
#include "tests/pack_store/guard_page_blocks.h"

namespace {

// Joins a file name to the folder of the running test program, where the build places the pack and
// its fixture folder. A null module makes GetModuleFileNameW return the program's own path.
std::filesystem::path besideThisProgram(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(std::wstring(path, length)).parent_path() / name;
}

// Reads the whole file in binary mode, so no line-ending translation can change the bytes being
// compared. A file that fails to open is reported as a non-fatal failure and yields an empty
// array.
ByteArray readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path.string();
  return ByteArray(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PackTool, BuiltPackRoundTrips) {
  const ByteArray pack = readFile(besideThisProgram(L"pack_store_fixture.pack"));
  const std::filesystem::path sources = besideThisProgram(L"pack_store_fixtures");
  // Pairs each name as stored in the pack, ANSI text with backslash separators, with the fixture
  // file whose bytes that member must hold.
  struct Member {
    AnsiText name;
    const wchar_t* source;
  };
  // The order must match the pack's table, because the loop checks index i against members[i - 1];
  // empty.txt checks that a zero-length member round-trips.
  const Member members[] = {
      {"index.html", L"index.html"},
      {"css\\skin\\main.css", L"main.css"},
      {"\xD2\xB3\xC3\xE6\\\xCB\xB5\xC3\xF7.txt", L"notes.txt"},  // 页面\说明.txt in code page 936
      {"empty.txt", L"empty.txt"},
  };
  GuardPageBlocks blocks(GuardSide::afterBlock);
  PackStore store(blocks.allocator());
  ASSERT_TRUE(store.loadPack(pack));
  ASSERT_EQ(store.memberCount(), int32_t(std::size(members)));
  // Member indices start at 1. Each member is checked by name, by the handle openMember gives for
  // that name, by size and by content.
  for (int32_t index = 1; index <= store.memberCount(); ++index) {
    const Member& member = members[index - 1];
    SCOPED_TRACE(member.name);
    const ByteArray expected = readFile(sources / member.source);
    EXPECT_EQ(store.memberName(index), member.name);
    EXPECT_EQ(store.indexOfHandle(store.openMember(member.name)), index);
    EXPECT_EQ(store.memberSize(index), int32_t(expected.size()));
    EXPECT_EQ(store.readMember(index, store.memberSize(index)), expected);
  }
  // The file name of member 3 is the part of its stored name after the last backslash, still in
  // the same code-page bytes.
  EXPECT_EQ(store.memberFileName(3), "\xCB\xB5\xC3\xF7.txt");
}

}  // namespace
