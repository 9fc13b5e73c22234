/*
 * Keeps one Keeper for the program's life. It owns the prepared conf, the engine's process handle
 * and an EngineWatch whose alive, start and report actions call back into it.
 * startDownloadEngineKeeper builds the keeper, starts the engine unless one already answers, and
 * sets a timer that feeds the watch a tick every two seconds. The free functions do nothing while
 * no keeper exists. Reports reach the page as "engineState" events only after a sink is set.
 * stopDownloadEngineKeeper kills the timer before it releases the keeper, so no tick reaches a
 * destroyed one.
 */
#include "app/engine_keeper.h"

#include <windows.h>

#include <memory>

#include "app/engine_rpc.h"
#include "app/engine_watch.h"
#include "app/launcher.h"

namespace {

const UINT kWatchIntervalMs = 2000;

// A drive letter ("C:...") or a leading slash or backslash counts as absolute. Anything else, such
// as "aria2.session", becomes "<runDirectory>\aria2.session".
bool isAbsolute(const AnsiText& path) {
  return (path.size() >= 2 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

AnsiText inRunDirectory(const AnsiText& runDirectory, const AnsiText& path) {
  return isAbsolute(path) ? path : runDirectory + "\\" + path;
}

bool pathExists(const AnsiText& path) {
  return GetFileAttributesW(wideChars(toWide(path))) != INVALID_FILE_ATTRIBUTES;
}

// A JSON string of a code-page-936 text.
std::string jsonText(const AnsiText& text) {
  std::string quoted = "\"";
  for (char c : toUtf8(text)) {
    if (c == '"' || c == '\\') quoted += '\\';
    if (static_cast<unsigned char>(c) < 0x20) continue;  // a path holds none
    quoted += c;
  }
  return quoted + "\"";
}

class Keeper {
 public:
  // Members start in declaration order, so conf_, and any secret written into the file, is ready
  // before the watch exists. The engine is only ever started after that.
  Keeper(const AnsiText& runDirectory)
      : runDirectory_(runDirectory),
        conf_(prepareEngineConf(runDirectory)),
        watch_({.alive = [this] { return alive(); },
                .start = [this] { start(); },
                .report = [this](EngineReport report) { tell(report); }}) {}

  ~Keeper() { closeProcess(); }

  const EngineConf& conf() const { return conf_; }
  EngineWatch& watch() { return watch_; }
  void setSink(EngineEventSink sink) { sink_ = std::move(sink); }

  bool alive() {
    // A zero wait only polls: WAIT_TIMEOUT means the launched process has not ended.
    if (process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) return true;
    if (isProcessRunning("aria2c.exe", false)) return true;
    // The port is the engine's only where the conf turns RPC on.
    return conf_.read && conf_.rpcEnabled && rpcPortAnswers(conf_.rpcPort);
  }

  // The repair runs before the launch so the engine finds its session files. The old handle is
  // closed before a new one replaces it.
  void start() {
    repairEngineSession(runDirectory_, conf_);
    closeProcess();
    process_ = static_cast<HANDLE>(launchDownloadEngine(runDirectory_));
  }

  // started() opens the grace period after a launch. When an engine was already running it is not
  // called, so the watch looks from the first tick.
  void startUp() {
    if (alive()) return;
    start();
    watch_.started(GetTickCount());
  }

 private:
  void tell(EngineReport report) {
    if (!sink_) return;
    if (report == EngineReport::restarting) {
      sink_("engineState", "{\"state\":\"restarting\",\"log\":\"\"}");
      return;
    }
    // The log defaults to "aria2c.log" in the run directory. When that file is missing the event
    // carries "log":"", the same as for restarting.
    AnsiText log = inRunDirectory(runDirectory_, conf_.logFile.empty() ? AnsiText("aria2c.log") : conf_.logFile);
    if (!pathExists(log)) log.clear();
    sink_("engineState", "{\"state\":\"stopped-repeatedly\",\"log\":" + jsonText(log) + "}");
  }

  void closeProcess() {
    if (process_) CloseHandle(process_);
    process_ = nullptr;
  }

  AnsiText runDirectory_;
  EngineConf conf_;
  EngineWatch watch_;
  EngineEventSink sink_;
  HANDLE process_ = nullptr;
};

// Zero means no timer has been set.
std::unique_ptr<Keeper> theKeeper;
UINT_PTR theWatchTimer = 0;

void CALLBACK onWatchTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (theKeeper) theKeeper->watch().tick(GetTickCount());
}

}  // namespace

// A second call replaces the keeper, but the timer is set only once.
const EngineConf& startDownloadEngineKeeper(const AnsiText& runDirectory) {
  theKeeper = std::make_unique<Keeper>(runDirectory);
  theKeeper->startUp();
  // A thread timer: the message loop of whatever window is open dispatches it,
  // modal windows and message boxes included.
  if (!theWatchTimer) theWatchTimer = SetTimer(nullptr, 0, kWatchIntervalMs, onWatchTimer);
  return theKeeper->conf();
}

void setEngineEventSink(EngineEventSink sink) {
  if (theKeeper) theKeeper->setSink(std::move(sink));
}

void requestEngineRestart() {
  if (theKeeper) theKeeper->watch().restartRequested(GetTickCount());
}

bool saveEngineSession() {
  if (!theKeeper) return false;
  const EngineConf& conf = theKeeper->conf();
  if (!conf.read || conf.rpcSecure) return false;  // no TLS here; the page's own save covers that
  return callEngine(conf.rpcPort, conf.secret, "aria2.saveSession");
}

void stopDownloadEngineKeeper() {
  if (theWatchTimer) KillTimer(nullptr, theWatchTimer);
  theWatchTimer = 0;
  theKeeper.reset();
}

void repairEngineSession(const AnsiText& runDirectory, const EngineConf& conf) {
  if (!conf.sessionFile.empty()) {
    const AnsiText session = inRunDirectory(runDirectory, conf.sessionFile);
    const AnsiText finished = session + "__temp";
    // The temporary file is moved only when the session itself is missing. MOVEFILE_WRITE_THROUGH
    // returns after the move has reached the disk.
    if (!pathExists(session) && pathExists(finished)) {
      MoveFileExW(wideChars(toWide(finished)), wideChars(toWide(session)), MOVEFILE_WRITE_THROUGH);
    }
  }
  if (!conf.inputFile.empty()) {
    const AnsiText input = inRunDirectory(runDirectory, conf.inputFile);
    if (!pathExists(input)) {
      // CREATE_NEW fails if the file appeared in the meantime, so an existing input file is never
      // truncated.
      HANDLE file = CreateFileW(wideChars(toWide(input)), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
  }
}
