// The forms runtime: what every window of the program stands on.
//
// It makes the folder of the executable the current directory at start,
// keeps the exit routines, runs the message loop and shows message boxes.
#pragma once

#include "base/text_convert.h"

namespace forms {

// Makes the run directory the current directory and prepares the common
// controls. Called once, before anything else.
void initialise();

// The folder of the program's executable, without a trailing backslash.
AnsiText runDirectory();

// True when a file or folder of that path exists.
bool fileExists(const AnsiText& path);

// Exit routines: a list without duplicates, run in registration order when
// the application ends.
void registerExitRoutine(void (*routine)());
void runExitRoutines();

// Runs the message loop while at least one of the program's windows exists;
// returns when the last one is gone (the quit message).
int runMessageLoop();

// A message box owned by the active window of the program; returns its answer.
int messageBox(const AnsiText& text, const AnsiText& caption, unsigned style);

}  // namespace forms
