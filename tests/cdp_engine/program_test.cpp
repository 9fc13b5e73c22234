// Larkspan.exe with the DevTools engine, end to end: wine64, Xvfb, Debian's
// headless shell or Chromium and, for the real job, Debian's aria2c. Skipped
// (with a message) where neither browser is installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "program_driver.h"

using namespace lktest;

namespace {

int browserProcesses() { return browserTree().processes; }

// The browser's processes for one page, as measured (bench/cdp_engine): the
// headless shell runs the page's renderer beside its main process; the full
// browser also a storage service, a renderer of its own UI and, now and then,
// a spare renderer and a new-tab page on its way out (4 to 6 seen; 10
// before). A switch change that brings back the extra renderer,
// zygotes, the GPU or network process fails here.
int mostBrowserProcesses(const std::string& browserName) { return browserName == "chromium-headless-shell" ? 2 : 6; }

class DevToolsEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testBrowser().empty())
      GTEST_SKIP() << "neither chromium-headless-shell nor chromium is installed: the DevTools engine has no browser "
                      "to drive here";
  }
};

// The text of a message box of `program`, once one shows some; empty when
// none does within `timeoutMs`. `box` receives its window.
std::wstring messageBoxText(Program& program, DWORD timeoutMs, HWND& box) {
  wchar_t text[512] = {};
  // The box's window exists a moment before its text does: wait for both.
  const bool shown = waitUntil(
      [&] {
        box = nullptr;
        for (HWND w = FindWindowW(L"#32770", nullptr); w != nullptr;
             w = FindWindowExW(nullptr, w, L"#32770", nullptr)) {
          DWORD owner = 0;
          GetWindowThreadProcessId(w, &owner);
          if (owner == program.processId()) box = w;
        }
        return box != nullptr && GetDlgItemTextW(box, 0xFFFF, text, 512) > 0;
      },
      timeoutMs);
  return shown ? std::wstring(text) : std::wstring();
}

const char kConnected[] = "document.querySelector('.conn-state').textContent.startsWith('已连接')";

// The share of pixels whose channels all lie within `tolerance` of the other
// picture's (JPEG frames are close to, not equal to, the browser's own).
double matchingShare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance) {
  size_t pixels = std::min(a.size(), b.size()) / 4, matching = 0;
  for (size_t i = 0; i < pixels; ++i) {
    bool close = true;
    for (int c = 0; c < 3; ++c) close = close && std::abs(int(a[i * 4 + c]) - int(b[i * 4 + c])) <= tolerance;
    matching += close ? 1 : 0;
  }
  return pixels == 0 ? 0 : double(matching) / pixels;
}

}  // namespace

TEST_F(DevToolsEngine, ShowsThePageFromThePackAndClosesItsBrowser) {
  RunFolder folder({});
  Program program(folder, browserEnvironment());
  ASSERT_TRUE(program.started());
  ASSERT_NE(program.mainWindow(), nullptr) << "no main window";
  ASSERT_TRUE(program.waitForCaption(L"Larkspan", 90000))
      << "caption stayed \"" << testing::PrintToString(program.caption()) << "\"";

  PageProbe page;
  ASSERT_TRUE(page.attach("file:///index.html")) << "the browser shows no file:///index.html";
  ASSERT_TRUE(
      page.waitFor("document.readyState === 'complete' && document.querySelector('[data-action=\"new\"]')", 30000));
  // Read through the hooks: no index.html exists on any disk the browser
  // could have read, and the page is the one built into the pack.
  EXPECT_FALSE(fileExists(L"C:\\index.html"));
  EXPECT_FALSE(fileExists(dosPath("/index.html")));
  const std::string pack = readFile(dosPath(LK_PACK_FILE));
  const std::string script = page.text("document.scripts[0].textContent");
  EXPECT_GT(script.size(), 1000u);
  EXPECT_NE(pack.find(script), std::string::npos) << "the page's script is not the one in the program's pack";

  // What the window shows is what Chromium renders for the page.
  Sleep(2000);  // the first frames of the page's own start-up animations
  std::vector<uint8_t> shown, rendered;
  int shownWidth = 0, shownHeight = 0, renderedWidth = 0, renderedHeight = 0;
  ASSERT_TRUE(captureClientArea(program.mainWindow(), shown, shownWidth, shownHeight));
  ASSERT_TRUE(page.screenshot(rendered, renderedWidth, renderedHeight));
  EXPECT_EQ(shownWidth, renderedWidth);
  EXPECT_EQ(shownHeight, renderedHeight);
  if (shownWidth == renderedWidth && shownHeight == renderedHeight) {
    EXPECT_GT(matchingShare(shown, rendered, 40), 0.95) << "the window does not show the page";
  }

  // The lightest browser there is, with no process the page does not need.
  const BrowserTree tree = browserTree();
  const std::string browserName = testBrowser().substr(testBrowser().rfind('/') + 1);
  EXPECT_NE(tree.mainCommand.find(browserName + " "), std::string::npos) << tree.mainCommand;
  EXPECT_GT(tree.processes, 0);
  EXPECT_LE(tree.processes, mostBrowserProcesses(browserName)) << " processes of " << tree.mainCommand;

  const int port = page.browserPort();
  ASSERT_TRUE(program.close());
  EXPECT_TRUE(waitUntil([&] { return !portOpen(port); }, 15000))
      << "the browser still listens after the program closed";
  EXPECT_TRUE(waitUntil([] { return browserProcesses() == 0; }, 15000)) << "browser processes left behind";
}

TEST_F(DevToolsEngine, RealInputAddsADownloadThatCompletes) {
  ASSERT_FALSE(portOpen(6800)) << "something already listens on 127.0.0.1:6800, where the page looks for its engine";
  RunFolder folder({.withDownloadEngine = true});
  // The program never stops the engine it started; the test does.
  struct StopEngine {
    ~StopEngine() { aria2Call("aria2.forceShutdown", "[]"); }
  } stopEngine;
  Program program(folder, browserEnvironment());
  ASSERT_TRUE(program.waitForCaption(L"Larkspan", 90000))
      << "caption stayed " << testing::PrintToString(program.caption()) << " of window " << program.mainWindow(0)
      << " of process " << program.processId();
  PageProbe page;
  ASSERT_TRUE(page.attach("file:///index.html"));
  ASSERT_TRUE(page.waitFor("document.querySelector('.conn-state').textContent.startsWith('已连接')", 60000))
      << "the page never connected to the aria2c the launcher started";

  // The wheel scrolls a long list: forty paused tasks (the page draws the
  // rows in view only).
  std::string added;
  for (int i = 0; i < 40; ++i)
    added =
        aria2Call("aria2.addUri", "[[\"http://127.0.0.1:9/t-" + std::to_string(i) + ".bin\"],{\"pause\":\"true\"}]");
  ASSERT_NE(added.find("\"result\""), std::string::npos) << added;
  ASSERT_TRUE(page.waitFor("document.querySelectorAll('.col-status').length >= 10", 30000))
      << page.number("document.querySelectorAll('.col-status').length") << " rows; "
      << page.text("document.body.innerText.slice(0, 300)");
  ASSERT_TRUE(
      page.truth("(() => { const e = [...document.querySelectorAll('*')].find(e => e.scrollHeight > e.clientHeight + 40"
                 " && /auto|scroll/.test(getComputedStyle(e).overflowY)); if (!e) return false;"
                 " e.setAttribute('data-lk-scroll', ''); return e.scrollTop === 0; })()"));
  for (int notch = 0; notch < 3; ++notch) program.wheel(page.center("[data-lk-scroll]"), -120);
  EXPECT_TRUE(page.waitFor("document.querySelector('[data-lk-scroll]').scrollTop > 0", 15000))
      << "the wheel did not scroll";

  // ASCII and Chinese typed into the search field; Backspace edits it.
  const std::string search = "input[placeholder=\"按名称搜索\"]";
  program.click(page.center(search));
  ASSERT_TRUE(page.waitFor("document.activeElement === document.querySelector('" +
                               std::string("input[placeholder=\\\"按名称搜索\\\"]") + "')",
                           15000))
      << "a click did not focus the search field";
  program.typeCharacters(L"t-1中文");
  EXPECT_TRUE(page.waitFor("document.activeElement.value === 't-1中文'", 15000))
      << page.text("document.activeElement.value");
  program.pressKey(VK_BACK);
  program.pressKey(VK_BACK);
  EXPECT_TRUE(page.waitFor("document.activeElement.value === 't-1'", 15000))
      << page.text("document.activeElement.value");
  for (int i = 0; i < 3; ++i) program.pressKey(VK_BACK);
  EXPECT_TRUE(page.waitFor("document.activeElement.value === ''", 15000));

  // The real job: a file served on the loopback, added through the page's
  // dialog with clicks and typing, lands complete in the download folder.
  std::string payload(3 * 1024 * 1024, '\0');
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>((i * 131 + i / 4096) & 0xFF);
  FileServer server("payload.bin", payload);
  program.click(page.center("[data-action=\"new\"]"));
  ASSERT_TRUE(page.waitFor("document.querySelector('textarea.links')", 15000)) << "the button did not open the dialog";
  program.click(page.center("textarea.links"));
  program.typeCharacters(widen(server.url()));
  ASSERT_TRUE(page.waitFor("document.querySelector('textarea.links').value === " + cdp::quoteJson(server.url()), 15000))
      << page.text("document.querySelector('textarea.links').value");
  program.click(page.center(".dialog .btn-primary"));
  EXPECT_TRUE(page.waitFor("document.querySelector('.overlay') === null", 15000));
  const std::wstring downloaded = folder.path() + L"\\Downloads\\payload.bin";
  EXPECT_TRUE(waitUntil(
      [&] {
        return fileExists(downloaded) && !fileExists(downloaded + L".aria2") &&
               readFile(downloaded).size() == payload.size();
      },
      60000));
  EXPECT_TRUE(readFile(downloaded) == payload) << "the downloaded file differs from the served one";

  EXPECT_TRUE(program.close());
}

TEST_F(DevToolsEngine, AMissingBrowserIsNamedInAMessage) {
  // A browser still running from an earlier case would be taken over; one
  // that was just closed takes a moment to go.
  ASSERT_TRUE(waitUntil([] { return browserProcesses() == 0; }, 20000)) << browserProcesses() << " browser processes";
  RunFolder folder({});
  Program program(folder, {L"LARKSPAN_BROWSER=C:\\no\\such\\browser.exe"});
  ASSERT_TRUE(program.started());
  HWND box = nullptr;
  const std::wstring text = messageBoxText(program, 60000, box);
  ASSERT_FALSE(text.empty()) << "no message box";
  EXPECT_NE(text.find(L"找不到浏览器"), std::wstring::npos) << testing::PrintToString(text);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  // Without a browser the program still runs, with an empty window.
  EXPECT_NE(program.mainWindow(30000), nullptr);
  EXPECT_TRUE(program.close());
}

TEST_F(DevToolsEngine, TheBrowserDyingIsSurvived) {
  // An aria2c told to shut down by an earlier case takes a moment to go.
  ASSERT_TRUE(waitUntil([] { return !portOpen(6800); }, 20000)) << "something already listens on 127.0.0.1:6800, where the page looks for its engine";
  RunFolder folder({.withDownloadEngine = true});
  struct StopEngine {
    ~StopEngine() { aria2Call("aria2.forceShutdown", "[]"); }
  } stopEngine;
  Program program(folder, browserEnvironment());
  ASSERT_TRUE(program.waitForCaption(L"Larkspan", 90000));
  {
    PageProbe page;
    ASSERT_TRUE(page.attach("file:///index.html"));
    ASSERT_TRUE(page.waitFor(kConnected, 60000)) << "the page never connected to aria2c";
  }

  const BrowserTree killed = browserTree();
  ASSERT_NE(killed.mainProcess, 0);
  ASSERT_TRUE(killLinuxProcess(killed.mainProcess));
  ASSERT_TRUE(waitUntil(
      [&] {
        const BrowserTree now = browserTree();
        return now.mainProcess != 0 && now.mainProcess != killed.mainProcess;
      },
      60000))
      << "no new browser after the old one was killed";

  // The page is back, connected, and takes clicks.
  PageProbe page;
  ASSERT_TRUE(page.attach("file:///index.html")) << "the new browser shows no page";
  EXPECT_TRUE(page.waitFor(kConnected, 60000)) << "the page came back without its connection";
  ASSERT_TRUE(page.waitFor("document.querySelector('[data-action=\"new\"]')", 30000));
  program.click(page.center("[data-action=\"new\"]"));
  EXPECT_TRUE(page.waitFor("document.querySelector('textarea.links')", 15000)) << "a click did not reach the page";
  EXPECT_EQ(program.caption(), L"Larkspan");
  EXPECT_TRUE(program.close());
}

TEST_F(DevToolsEngine, ABrowserThatKeepsDyingIsGivenUpWithOneMessage) {
  ASSERT_TRUE(waitUntil([] { return browserProcesses() == 0; }, 20000)) << browserProcesses() << " browser processes";
  RunFolder folder({});
  Program program(folder, browserEnvironment());
  ASSERT_TRUE(program.waitForCaption(L"Larkspan", 90000));
  // Started again three times within the minute; the fourth death is final.
  for (int death = 0; death < 4; ++death) {
    // Killed once the engine has its page in the new browser.
    PageProbe page;
    ASSERT_TRUE(page.attach("file:///index.html")) << "no page before death " << death;
    const BrowserTree tree = browserTree();
    ASSERT_NE(tree.mainProcess, 0);
    ASSERT_TRUE(killLinuxProcess(tree.mainProcess));
    ASSERT_TRUE(waitUntil([&] { return browserTree().mainProcess != tree.mainProcess; }, 20000));
  }
  HWND box = nullptr;
  const std::wstring text = messageBoxText(program, 60000, box);
  EXPECT_NE(text.find(L"浏览器"), std::wstring::npos) << testing::PrintToString(text);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  Sleep(3000);
  EXPECT_EQ(browserTree().mainProcess, 0) << "a fifth browser was started";
  EXPECT_EQ(messageBoxText(program, 3000, box), L"") << "the message came twice";
  EXPECT_TRUE(program.running()) << "the program ended with its browser";
  EXPECT_TRUE(program.close());
}
