// The download engine kept safe and running, end to end: Larkspan.exe with
// the DevTools engine under wine64, Debian's Chromium and Debian's aria2c
// (behind a wrapper that records each start). Every run folder's conf names a
// free RPC port, which the program hands to its page, so these tests never
// meet an engine on 6800. Skipped where /usr/bin/chromium is absent.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine_helpers.h"
#include "program_driver.h"

using namespace lktest;
using namespace enginetest;

namespace {

const char kConnected[] = "document.querySelector('.conn-state').textContent.startsWith('已连接')";
const char kBannerShown[] =
    "(() => { const b = document.querySelector('.engine-banner'); return b && b.style.display !== 'none'; })()";
const char kWarningShown[] = "document.querySelector('.warning').style.display !== 'none'";

// A run folder with the shipped settings on a free port, and an engine.
class EngineFolder {
 public:
  enum Engine { realEngine, quittingEngine };

  explicit EngineFolder(Engine engine, const std::function<std::string(std::string)>& editConf = nullptr)
      : folder_({.withDownloadEngine = false}), port_(freePort()) {
    // The shipped settings as they are (the driver's copy carries a secret).
    std::string conf = readFile(dosPath(std::string(LK_SOURCE_DIR) + "/conf/aria2.conf"));
    const std::string shippedPort = "rpc-listen-port=6800";
    conf.replace(conf.find(shippedPort), shippedPort.size(), "rpc-listen-port=" + std::to_string(port_));
    if (editConf) conf = editConf(conf);
    writeFileBytes(path() + L"\\aria2.conf", conf);
    const std::string script = engine == realEngine ? "engine_wrapper.sh" : "quitting_engine.sh";
    CopyFileW(dosPath(std::string(LK_SOURCE_DIR) + "/tests/engine_guard/" + script).c_str(),
              (path() + L"\\aria2c.exe").c_str(), FALSE);
  }

  ~EngineFolder() {
    // The program never stops its engine; the test does.
    for (int pid : enginePids(path()))
      if (linuxProcessAlive(pid)) lktest::killLinuxProcess(pid);
  }

  const std::wstring& path() const { return folder_.path(); }
  const RunFolder& runFolder() const { return folder_; }
  int port() const { return port_; }
  std::string conf() const { return readFile(path() + L"\\aria2.conf"); }
  std::string secret() const { return confLine(conf(), "rpc-secret"); }
  std::string call(const std::string& method, const std::string& params = "[]") const {
    return rpc(port_, secret(), method, params);
  }
  std::vector<int> alivePids() const {
    std::vector<int> alive;
    for (int pid : enginePids(path()))
      if (linuxProcessAlive(pid)) alive.push_back(pid);
    return alive;
  }

 private:
  RunFolder folder_;
  int port_;
};

class EngineGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testBrowser().empty()) GTEST_SKIP() << "no Debian browser is installed: nothing for the DevTools engine to drive";
  }

  // Starts the program and attaches to its page.
  void open(Program& program, PageProbe& page) {
    ASSERT_TRUE(program.waitForCaption(L"Larkspan", 90000)) << "caption " << testing::PrintToString(program.caption());
    ASSERT_TRUE(page.attach("file:///index.html"));
  }
};

TEST_F(EngineGuard, FirstStartWritesASecretThatThePageUsesUnasked) {
  EngineFolder folder(EngineFolder::realEngine);
  ASSERT_EQ(folder.secret(), "") << "the shipped settings carry no secret";
  Program program(folder.runFolder(), browserEnvironment());
  PageProbe page;
  open(program, page);
  ASSERT_TRUE(page.waitFor(kConnected, 60000)) << page.text("document.body.innerText.slice(0, 300)");

  const std::string secret = folder.secret();
  ASSERT_GE(secret.size(), 32u);
  // The engine the launcher started took it: nothing goes without it.
  EXPECT_NE(rpc(folder.port(), "", "aria2.getVersion").find("Unauthorized"), std::string::npos);
  EXPECT_NE(rpc(folder.port(), "wrong", "aria2.getVersion").find("Unauthorized"), std::string::npos);
  EXPECT_NE(folder.call("aria2.getVersion").find("\"version\""), std::string::npos);
  // No warning, nothing to type, and the secret is in no storage and no caption.
  Sleep(3000);  // the page's probe without the secret has had its answer
  EXPECT_FALSE(page.truth(kWarningShown)) << page.text("document.querySelector('.warning').textContent");
  EXPECT_FALSE(page.truth(kBannerShown));
  EXPECT_FALSE(page.truth("document.querySelector('.overlay') !== null")) << "a dialog opened";
  EXPECT_EQ(page.text("JSON.stringify(localStorage) + JSON.stringify(sessionStorage)").find(secret), std::string::npos);
  EXPECT_EQ(program.caption().find(widen(secret)), std::wstring::npos);
  ASSERT_EQ(folder.alivePids().size(), 1u);

  // A second start keeps the secret and the engine.
  ASSERT_TRUE(program.close());
  Program again(folder.runFolder(), browserEnvironment());
  PageProbe page2;
  open(again, page2);
  EXPECT_TRUE(page2.waitFor(kConnected, 60000));
  EXPECT_EQ(folder.secret(), secret);
  EXPECT_EQ(folder.alivePids().size(), 1u) << "a second engine was started beside the first";
}

TEST_F(EngineGuard, ReadOnlySettingsStartAndThePageWarns) {
  EngineFolder folder(EngineFolder::realEngine);
  const std::string before = folder.conf();
  SetFileAttributesW((folder.path() + L"\\aria2.conf").c_str(), FILE_ATTRIBUTE_READONLY);
  Program program(folder.runFolder(), browserEnvironment());
  PageProbe page;
  open(program, page);
  ASSERT_TRUE(page.waitFor(kConnected, 60000));
  EXPECT_TRUE(page.waitFor(kWarningShown, 15000)) << "no warning about the unprotected engine";
  EXPECT_FALSE(page.truth(kBannerShown)) << "a restart cannot help without a secret in the file";
  SetFileAttributesW((folder.path() + L"\\aria2.conf").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(folder.conf(), before);
}

TEST_F(EngineGuard, KilledEngineComesBackWithItsTasks) {
  EngineFolder folder(EngineFolder::realEngine);
  Program program(folder.runFolder(), browserEnvironment());
  PageProbe page;
  open(program, page);
  ASSERT_TRUE(page.waitFor(kConnected, 60000));
  ASSERT_EQ(folder.alivePids().size(), 1u);
  const int first = folder.alivePids()[0];

  // Added over RPC, 6 s before a kill: it must be in the session by then.
  std::string added = folder.call("aria2.addUri", "[[\"http://127.0.0.1:9/kept.bin\"],{\"pause\":\"true\"}]");
  ASSERT_NE(added.find("\"result\""), std::string::npos) << added;
  Sleep(6000);
  lktest::killLinuxProcess(first);
  const DWORD killedAt = GetTickCount();
  ASSERT_TRUE(waitUntil([&] { return !linuxProcessAlive(first); }, 10000));
  ASSERT_TRUE(waitUntil([&] { return folder.alivePids().size() == 1; }, 30000)) << "no engine was started again";
  std::printf("engine running again %lu ms after the kill\n", GetTickCount() - killedAt);
  // Under Wine the test's own connection to the browser stops answering
  // once the kill it started has ended (the page itself is fine, as a
  // client from outside sees): the page is looked at through a new one.
  PageProbe after;
  ASSERT_TRUE(after.attach("file:///index.html"));
  EXPECT_TRUE(after.waitFor(kConnected, 30000))
      << after.text("document.querySelector('.conn-state').textContent + ' ' + document.querySelector('.problem').textContent");
  std::printf("page connected again %lu ms after the kill\n", GetTickCount() - killedAt);
  EXPECT_NE(folder.call("aria2.tellWaiting", "[0,10]").find("kept.bin"), std::string::npos);
  EXPECT_TRUE(after.waitFor("document.body.innerText.indexOf('kept.bin') >= 0", 15000));

  Sleep(6000);  // the watcher has looked a few more times: still one engine
  EXPECT_EQ(folder.alivePids().size(), 1u);
  EXPECT_EQ(enginePids(folder.path()).size(), 2u);
}

TEST_F(EngineGuard, EngineThatKeepsStoppingIsStartedThreeTimesThenThePageSaysWhy) {
  EngineFolder folder(EngineFolder::quittingEngine);
  Program program(folder.runFolder(), browserEnvironment());
  PageProbe page;
  open(program, page);
  ASSERT_TRUE(page.waitFor(kBannerShown, 120000)) << "the page never said the engine keeps stopping; starts: "
                                                  << enginePids(folder.path()).size();
  const std::string banner = page.text("document.querySelector('.engine-banner').textContent");
  EXPECT_NE(banner.find("反复停止"), std::string::npos) << banner;
  EXPECT_NE(banner.find("aria2c.log"), std::string::npos) << "the log is not named: " << banner;
  EXPECT_EQ(enginePids(folder.path()).size(), 4u) << "one start and three restarts";
  Sleep(10000);
  EXPECT_EQ(enginePids(folder.path()).size(), 4u) << "it kept trying";
}

TEST_F(EngineGuard, SessionIsSavedWhenWindowsEndsOrTheProgramCloses) {
  // No saving by the engine's own clock here: only the program's requests save.
  EngineFolder folder(EngineFolder::realEngine, [](std::string conf) {
    const std::string interval = "save-session-interval=2";
    return conf.replace(conf.find(interval), interval.size(), "save-session-interval=0");
  });
  Program program(folder.runFolder(), browserEnvironment());
  PageProbe page;
  open(program, page);
  ASSERT_TRUE(page.waitFor(kConnected, 60000));
  const std::wstring session = folder.path() + L"\\aria2.session";

  folder.call("aria2.addUri", "[[\"http://127.0.0.1:9/ending.bin\"],{\"pause\":\"true\"}]");
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(program.mainWindow(), WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 20000, &answer);
  EXPECT_EQ(answer, TRUE) << "the program objected to the end of the session";
  EXPECT_NE(readFile(session).find("ending.bin"), std::string::npos) << "not saved when Windows asked to end";

  folder.call("aria2.addUri", "[[\"http://127.0.0.1:9/closing.bin\"],{\"pause\":\"true\"}]");
  ASSERT_TRUE(program.close());
  EXPECT_NE(readFile(session).find("closing.bin"), std::string::npos) << "not saved when the program closed";
  EXPECT_EQ(folder.alivePids().size(), 1u) << "the engine must run on after the program";
  EXPECT_NE(folder.call("aria2.getVersion").find("\"version\""), std::string::npos);
}

TEST_F(EngineGuard, UnprotectedEngineIsRestartedWithTheSecretAndItsDownloadGoesOn) {
  EngineFolder folder(EngineFolder::realEngine);
  // An engine started before the program wrote a secret (by an older version,
  // or by hand), in the middle of a download.
  std::string payload(6 * 1024 * 1024, '\0');
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>((i * 7919 + i / 65536) & 0xFF);
  SlowServer server("slow.bin", payload, 160 * 1024);
  {
    std::wstring command = L"\"" + folder.path() + L"\\aria2c.exe\" --conf-path=aria2.conf";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.path().c_str(),
                               &startup, &started));
  }
  ASSERT_TRUE(waitUntil([&] { return portOpen(folder.port()); }, 20000));
  std::string added = rpc(folder.port(), "", "aria2.addUri", "[[\"" + server.url() + "\"]]");
  ASSERT_NE(added.find("\"result\""), std::string::npos) << added;
  const std::string gid = added.substr(added.find("\"result\":\"") + 10, 16);
  ASSERT_TRUE(waitUntil(
      [&] {
        std::string s = rpc(folder.port(), "", "aria2.tellStatus", "[\"" + gid + "\",[\"completedLength\"]]");
        size_t at = s.find("\"completedLength\":\"");
        return at != std::string::npos && std::atoll(s.c_str() + at + 19) >= 1024 * 1024;
      },
      30000));
  const int oldEngine = folder.alivePids().at(0);

  Program program(folder.runFolder(), browserEnvironment());
  PageProbe page;
  open(program, page);
  ASSERT_TRUE(page.waitFor(kConnected, 60000));
  ASSERT_EQ(folder.alivePids(), std::vector<int>{oldEngine}) << "a second engine was started beside the running one";
  ASSERT_GE(folder.secret().size(), 32u);
  ASSERT_TRUE(page.waitFor(kBannerShown, 20000)) << "no offer to restart the unprotected engine";
  ASSERT_EQ(rpc(folder.port(), "", "aria2.tellStatus", "[\"" + gid + "\",[\"status\"]]").find("complete"),
            std::string::npos)
      << "the download ended before the restart: nothing to check";
  program.click(page.center("[data-action=\"engine-restart\"]"));

  ASSERT_TRUE(waitUntil([&] { return !linuxProcessAlive(oldEngine); }, 30000)) << "the old engine did not stop";
  ASSERT_TRUE(waitUntil([&] { return folder.alivePids().size() == 1; }, 30000)) << "no new engine";
  EXPECT_TRUE(page.waitFor(kConnected, 30000));
  EXPECT_NE(rpc(folder.port(), "", "aria2.getVersion").find("Unauthorized"), std::string::npos)
      << "the new engine runs without the secret";
  Sleep(3000);
  EXPECT_FALSE(page.truth(kBannerShown));
  EXPECT_FALSE(page.truth(kWarningShown));

  const std::wstring downloaded = folder.path() + L"\\Downloads\\slow.bin";
  EXPECT_TRUE(waitUntil([&] { return !fileExists(downloaded + L".aria2") && readFile(downloaded).size() == payload.size(); },
                        120000));
  EXPECT_TRUE(readFile(downloaded) == payload) << "the download that went on differs from the served file";
  bool resumed = false;
  std::string starts;
  for (long long start : server.starts()) {
    resumed = resumed || start > 0;
    starts += std::to_string(start) + " ";
  }
  EXPECT_TRUE(resumed) << "the restarted engine did not resume with a Range request; requests began at " << starts;
}

}  // namespace
