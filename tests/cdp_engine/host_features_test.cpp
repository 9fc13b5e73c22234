// The program's bridge and desktop features with the DevTools engine, end to
// end: the page's messages and the program's answers, a second start with a
// magnet link, and the system's open-file dialog in place of the browser's
// file chooser. (A foreign document's messages are refused by the program
// whatever the engine: tests/bridge.)
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "program_driver.h"

using namespace lktest;

namespace {

// Skips every test when testBrowser finds no browser, so a machine without one reports skips
// rather than failures.
class HostFeatures : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testBrowser().empty()) GTEST_SKIP() << "neither chromium-headless-shell nor chromium is installed";
  }
};

// Records what the program hands to larkspanHost.receive, keeping the page's
// own handling; then sends one message the way the page does.
const char kRecordAndSend[] = R"JS((function (action, args, id) {
  if (!window.__got) {
    window.__got = [];
    var receive = window.larkspanHost.receive;
    window.larkspanHost.receive = function (m) { window.__got.push(m); return receive(m); };
  }
  var content = document.querySelector('meta[name="larkspan-host"]').getAttribute('content');
  var key = /(?:^|&)key=([0-9a-f]+)/.exec(content)[1];
  location.href = 'larkspan:' + encodeURIComponent(JSON.stringify({ key: key, id: id, action: action, args: args }));
  return true;
}))JS";

// The same message from a frame inside the page, by navigating the frame and
// by calling the engine's report function from the frame's own world.
const char kSendFromFrame[] = R"JS((function (action, args, id) {
  var content = document.querySelector('meta[name="larkspan-host"]').getAttribute('content');
  var key = /(?:^|&)key=([0-9a-f]+)/.exec(content)[1];
  var url = 'larkspan:' + encodeURIComponent(JSON.stringify({ key: key, id: id, action: action, args: args }));
  var frame = document.createElement('iframe');
  document.body.appendChild(frame);
  frame.contentWindow.location.href = url;
  if (frame.contentWindow.__larkspanNavigate) frame.contentWindow.__larkspanNavigate(url);
  return true;
}))JS";

// Wraps the UTF-8 text in double quotes as one command-line argument; quotes inside the text are
// not escaped.
std::wstring quoteArgument(const std::string& text) { return L"\"" + widen(text) + L"\""; }

// Starts another copy of the program from the run folder, with the raw argument text and the
// folder as its working directory; ok records whether CreateProcessW succeeded.
struct Started {
  PROCESS_INFORMATION process = {};
  bool ok = false;
  Started(const RunFolder& folder, const std::wstring& arguments) {
    std::wstring command = L"\"" + folder.path() + L"\\Larkspan.exe\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    ok = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.path().c_str(), &startup,
                        &process) != 0;
  }
  // Ends the copy if it is still running, so a failing test leaves no process behind; handles are
  // closed only when the start succeeded.
  ~Started() {
    if (!ok) return;
    if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  // True only if the copy started and exited within the timeout.
  bool endedWithin(DWORD timeoutMs) { return ok && WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0; }
};

// Counts visible top-level windows of the program's form class that belong to either process; the
// magnet test expects 1, so the second start must not open a window of its own.
int mainWindowsOf(DWORD a, DWORD b) {
  struct Count {
    DWORD a, b;
    int n;
  } count = {a, b, 0};
  // The Count goes to the callback through LPARAM, and the callback always returns TRUE so every
  // top-level window is checked.
  EnumWindows(
      [](HWND window, LPARAM parameter) -> BOOL {
        auto* c = reinterpret_cast<Count*>(parameter);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if ((owner == c->a || owner == c->b) && IsWindowVisible(window) && std::wstring(name) == L"LarkspanForm") ++c->n;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count.n;
}

}  // namespace

TEST_F(HostFeatures, ThePageTalksToTheProgramOverTheEngine) {
  RunFolder folder({});
  Program program(folder, browserEnvironment());
  // The first start can take long because the browser is launched too; the caption is printed if
  // the wait fails.
  ASSERT_TRUE(program.waitForCaption(L"Larkspan", 90000)) << "caption " << testing::PrintToString(program.caption());
  PageProbe page;
  ASSERT_TRUE(page.attach("file:///index.html"));
  ASSERT_TRUE(page.waitFor("document.readyState === 'complete' && !!window.larkspanHost", 30000));

  // The call is appended to the function expression so it runs at once; the page-side wrapper
  // records every reply in window.__got, and 9001 is the id the reply must echo.
  ASSERT_TRUE(page.truth(std::string(kRecordAndSend) + "('ping', { text: '中文 ok' }, 9001)"));
  EXPECT_TRUE(page.waitFor("window.__got.some(function (m) { return m.reply === 9001; })", 20000))
      << "no answer to the page's ping";
  EXPECT_TRUE(page.truth("(function (m) { return m.ok === true && m.result.text === '中文 ok'; })"
                         "(window.__got.filter(function (m) { return m.reply === 9001; })[0])"))
      << page.text("JSON.stringify(window.__got)");
  // The message travels as a navigation, which must be cancelled, so the page must still be at its
  // own URL.
  EXPECT_EQ(page.text("location.href"), "file:///index.html") << "the message navigated the page away";

  // An action the program does not know must still get a reply, with ok false.
  ASSERT_TRUE(page.truth(std::string(kRecordAndSend) + "('format', { disk: 'C:' }, 9002)"));
  EXPECT_TRUE(page.waitFor("window.__got.some(function (m) { return m.reply === 9002 && m.ok === false; })", 20000))
      << "an unknown action was not refused";

  // Only the document itself speaks to the program: a frame's message gets
  // no answer (the document's next one, sent after it, does).
  ASSERT_TRUE(page.truth(std::string(kSendFromFrame) + "('ping', { text: 'frame' }, 9003)"));
  ASSERT_TRUE(page.truth(std::string(kRecordAndSend) + "('ping', { text: 'after' }, 9004)"));
  EXPECT_TRUE(page.waitFor("window.__got.some(function (m) { return m.reply === 9004; })", 20000));
  // Checked once, without waiting: the arrival of 9004, sent after 9003, shows that 9003 had its
  // chance to be answered.
  EXPECT_FALSE(page.truth("window.__got.some(function (m) { return m.reply === 9003; })"))
      << "the program answered a frame inside the page";

  // close posts WM_CLOSE to the main window and waits for the process to end.
  EXPECT_TRUE(program.close());
}

TEST_F(HostFeatures, ASecondStartWithAMagnetLinkFillsTheRunningProgramsDialog) {
  RunFolder folder({});
  Program program(folder, browserEnvironment());
  ASSERT_TRUE(program.waitForCaption(L"Larkspan", 90000));
  PageProbe page;
  ASSERT_TRUE(page.attach("file:///index.html"));
  ASSERT_TRUE(page.waitFor("document.readyState === 'complete' && !!window.larkspanHost", 30000));
  // The link carries a percent-escaped display name, and the page must show exactly this text;
  // quoteJson turns it into a JS string literal for that comparison.
  const std::string magnet = "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567&dn=%E4%B8%AD%E6%96%87";
  // Same folder, so the second start sees the first one's files and settings.
  Started second(folder, quoteArgument(magnet));
  ASSERT_TRUE(second.ok);
  // The second start must hand the link over and exit on its own.
  EXPECT_TRUE(second.endedWithin(30000)) << "the second start kept running";
  EXPECT_TRUE(page.waitFor("!!document.querySelector('textarea.links') && document.querySelector('textarea.links').value === " +
                               cdp::quoteJson(magnet),
                           30000))
      << page.text("document.querySelector('textarea.links') ? document.querySelector('textarea.links').value : 'no dialog'");
  // Across both processes there must be exactly one main window.
  EXPECT_EQ(mainWindowsOf(program.processId(), second.process.dwProcessId), 1);
  EXPECT_TRUE(program.close());
}

TEST_F(HostFeatures, TheTorrentChooserIsTheSystemsOpenFileDialog) {
  RunFolder folder({});
  // A two-file torrent beside the program.
  const std::string torrent =
      "d4:infod5:filesld6:lengthi3e4:pathl7:one.bineed6:lengthi4e4:pathl7:two.bineee4:name4:pair12:piece lengthi16384e"
      "6:pieces20:xxxxxxxxxxxxxxxxxxxxee";
  // The non-ASCII name with a space checks that the path passes through the dialog and into the
  // program unchanged.
  const std::wstring torrentPath = folder.path() + L"\\种子 文件.torrent";
  HANDLE file = CreateFileW(torrentPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, torrent.data(), static_cast<DWORD>(torrent.size()), &written, nullptr);
  CloseHandle(file);

  Program program(folder, browserEnvironment());
  ASSERT_TRUE(program.waitForCaption(L"Larkspan", 90000));
  PageProbe page;
  ASSERT_TRUE(page.attach("file:///index.html"));
  // The "new" button must exist before its center can be measured.
  ASSERT_TRUE(page.waitFor("document.readyState === 'complete' && !!document.querySelector('[data-action=\"new\"]')", 30000));
  // Page coordinates from center() are posted as the window's client coordinates, so the click
  // lands on that element.
  program.click(page.center("[data-action=\"new\"]"));
  ASSERT_TRUE(page.waitFor("!!document.querySelector('textarea.links')", 15000));
  // Marks the button whose label begins with the given text with a data attribute, so center() can
  // find it by selector; returns false if no such button exists.
  ASSERT_TRUE(page.truth("(function () { var b = Array.prototype.filter.call(document.querySelectorAll('button'),"
                         " function (b) { return b.textContent.indexOf('选择种子') === 0; })[0];"
                         " if (!b) return false; b.setAttribute('data-lk-pick', ''); return true; })()"));
  program.click(page.center("[data-lk-pick]"));

  HWND box = nullptr;
  ASSERT_TRUE(waitUntil(
      [&] {
        // Walks every window of the standard dialog class and keeps a visible one that belongs to
        // the program.
        for (HWND w = FindWindowW(L"#32770", nullptr); w != nullptr; w = FindWindowExW(nullptr, w, L"#32770", nullptr)) {
          DWORD owner = 0;
          GetWindowThreadProcessId(w, &owner);
          if (owner == program.processId() && IsWindowVisible(w)) box = w;
        }
        return box != nullptr;
      },
      30000))
      << "no open-file dialog came up";
  Sleep(500);
  // The file name box (cmb13 in the explorer-style dialog, edt1 in the old one).
  if (!SetDlgItemTextW(box, 0x47C, torrentPath.c_str())) SetDlgItemTextW(box, 0x480, torrentPath.c_str());
  // Clicking OK is posted rather than sent, so the test does not block while the program handles
  // the file.
  PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  // The tree must become visible and list both file names from the torrent written above.
  EXPECT_TRUE(page.waitFor("!!document.querySelector('.tree-box') && document.querySelector('.tree-box').style.display !== 'none'"
                           " && /one\\.bin/.test(document.querySelector('.tree-box').textContent)"
                           " && /two\\.bin/.test(document.querySelector('.tree-box').textContent)",
                           30000))
      << "the file tree was not filled: " << page.text("document.querySelector('.dialog') ? document.querySelector('.dialog').textContent : ''");
  EXPECT_TRUE(program.close());
}
