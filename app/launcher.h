// Makes sure the download engine runs.
//
// The page is a client of aria2c.exe, a separate process. At start-up the
// program looks for a running aria2c.exe (any folder, any letter case) and,
// when there is none, starts the one in its own folder, hidden, with
//   "<run directory>\aria2c.exe" --conf-path=aria2.conf -D
// It never waits for the engine, never talks to it and never stops it: the
// engine outlives the program.
#pragma once

#include "base/text_convert.h"

// True when a running process's executable file name (no folder) equals
// `name`. With `exact` false, the letters A-Z count as a-z; with `exact` true
// the names must be equal byte for byte. False when no process snapshot can
// be taken.
bool isProcessRunning(const AnsiText& name, bool exact);

// First step of the start-up sequence: starts the engine from the run
// directory unless one runs already. Nothing is reported; every failure just
// leaves the page without an engine.
void ensureDownloadEngine();

// The same with the folder given; the engine inherits the current directory,
// which the forms runtime makes the run directory at start.
void ensureDownloadEngineIn(const AnsiText& runDirectory);

// Starts "<runDirectory>\aria2c.exe" as above, without looking for a running
// one first. Answers the new process's handle, which the caller closes, or
// null: no such file, creation failed, or the engine is a program that gives
// no handle (a Linux aria2c under Wine starts detached).
void* launchDownloadEngine(const AnsiText& runDirectory);
