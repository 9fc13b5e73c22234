// 制作完成后开始做种: the real program, with the engine stand-in playing a
// page that says it is ready, hands a torrent made with the box checked to
// the page as the seedTorrent event; without the box it hands nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "tests/bridge/bridge_test_support.h"
#include "tests/torrent_window/program_session.h"
#include "tests/torrent_window/window_driver.h"

namespace twin {
namespace {

std::string decodeBase64(const std::string& text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    size_t value = alphabet.find(c);
    if (value == std::string::npos) return "<not base64>";
    bits = (bits << 6) | static_cast<unsigned>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return bytes;
}

// The seedTorrent events the program sent the page so far.
std::vector<bridge::Json> seedEvents(const std::wstring& log) {
  std::vector<bridge::Json> events;
  std::ifstream file(bridgetest::utf8Of(log).c_str());
  for (std::string line; std::getline(file, line);) {
    const size_t bar = line.find(" | ");
    if (line.rfind("wkeRunJSW ", 0) != 0 || bar == std::string::npos) continue;
    bridge::Json sent = bridgetest::receivedBy(bridgetest::fromHexUtf16(line.substr(bar + 3)));
    if (sent.is_object() && sent.value("event", "") == "seedTorrent") events.push_back(sent["data"]);
  }
  return events;
}

// Set before the program starts, so it inherits them.
struct StandinPage {
  explicit StandinPage(const std::wstring& log) {
    SetEnvironmentVariableW(L"LK_STANDIN_LOG", log.c_str());
    SetEnvironmentVariableW(L"LK_STANDIN_PAGE_READY", L"1");
  }
  ~StandinPage() {
    SetEnvironmentVariableW(L"LK_STANDIN_LOG", nullptr);
    SetEnvironmentVariableW(L"LK_STANDIN_PAGE_READY", nullptr);
  }
};

class SeedingTest : public ::testing::Test {
 protected:
  ScratchFolder work{L"twin-seed"};
  std::wstring log = pathIn(work.path(), L"engine.log");
  StandinPage page{log};
  ProgramSession program;
};

TEST_F(SeedingTest, AMakeWithTheBoxCheckedHandsTheTorrentToThePageToSeedWhereItLies) {
  ASSERT_TRUE(program.running());
  // A folder whose torrent is named "Season" (cut at the first "."): the page
  // is told where each file really lies.
  const std::wstring data = pathIn(work.path(), L"资料");
  const std::wstring source = pathIn(data, L"Season.1");
  CreateDirectoryW(data.c_str(), nullptr);
  CreateDirectoryW(source.c_str(), nullptr);
  CreateDirectoryW(pathIn(source, L"字幕").c_str(), nullptr);
  writeFile(pathIn(source, L"a.bin"), std::string(50000, 'a'));
  writeFile(pathIn(pathIn(source, L"字幕"), L"b.srt"), "subtitles");
  const std::wstring saveFolder = pathIn(work.path(), L"种子");
  CreateDirectoryW(saveFolder.c_str(), nullptr);

  TorrentWindowView view = openTorrentWindow(program);
  ASSERT_TRUE(view.window);
  fill(view, {.kindPosition = 1, .source = source, .trackers = L"http://t/announce", .saveFolder = saveFolder});

  // Without the box: made, nothing handed over.
  Shown shown = make(program, view);
  ASSERT_EQ(shown.text, L"制作种子成功！");
  Sleep(500);
  EXPECT_TRUE(seedEvents(log).empty()) << "seeding without the box";

  PostMessageW(view[L"做种复选框"], BM_CLICK, 0, 0);
  ASSERT_TRUE(waitUntil([&] { return SendMessageW(view[L"做种复选框"], BM_GETCHECK, 0, 0) == BST_CHECKED; }));
  shown = make(program, view);
  ASSERT_EQ(shown.text, L"制作种子成功！");
  std::vector<bridge::Json> events;
  ASSERT_TRUE(waitUntil([&] { return !(events = seedEvents(log)).empty(); })) << "no seedTorrent event";
  ASSERT_EQ(events.size(), 1u);
  const bridge::Json& event = events[0];
  EXPECT_EQ(event.value("dir", ""), bridgetest::utf8Of(data));
  EXPECT_EQ(decodeBase64(event.value("torrent", "")), readFile(pathIn(saveFolder, L"Season.torrent")))
      << "not the torrent that was written";
  EXPECT_EQ(event["indexOut"], (bridge::Json{"1=Season.1/a.bin", bridgetest::utf8Of(L"2=Season.1/字幕/b.srt")}));
}

}  // namespace
}  // namespace twin
