// Keeps the download engine running and its work saved while the program runs.
//
//   start-up:  startDownloadEngineKeeper()   conf secret, session repair, launcher, watch timer
//   page:      engineRestart                 the page shut the engine down; start it again
//   closing:   saveEngineSession()           the engine writes aria2.session now
//
// The engine is watched every two seconds. It counts as running when the
// process the launcher started has not ended, when the process list holds an
// aria2c.exe, or when its RPC port accepts a connection: a Linux aria2c
// under Wine gives no process handle and is missing from the process list,
// and an engine left running by an earlier start has no handle either. When
// none of the three finds it, it is started again exactly as at start-up
// (see engine_watch.h for how often).
#pragma once

#include <functional>
#include <string>

#include "app/engine_conf.h"

// How the keeper tells the page what happened to the engine: an event name and
// its JSON data.
using EngineEventSink = std::function<void(const char* event, const std::string& json)>;

// The first start-up step: prepares aria2.conf (a secret), repairs an
// interrupted session save, starts the engine unless one runs, and begins to
// watch it. Answers the conf, whose secret and port the page gets.
const EngineConf& startDownloadEngineKeeper(const AnsiText& runDirectory);

// Where engine events go once the page can hear them.
void setEngineEventSink(EngineEventSink sink);

// The page saved the session and shut the engine down: start it again as soon
// as it has gone (not counted as a crash).
void requestEngineRestart();

// Asks the engine on 127.0.0.1 to save its session now, and waits a few
// seconds at most. Used when the program closes or Windows ends the session;
// the engine itself keeps running.
bool saveEngineSession();

// Stops watching (the program is closing: nothing may be started any more).
void stopDownloadEngineKeeper();

// A save that aria2 interrupted between removing aria2.session and renaming
// its finished "aria2.session__temp" (it does that on Windows) leaves only the
// temporary file: it is moved into place. A session file named as the
// engine's input that is missing altogether is created empty, since the engine
// refuses to start without it. Paths are relative to `runDirectory`.
void repairEngineSession(const AnsiText& runDirectory, const EngineConf& conf);
