// The engine's one state: the browser, the session to it, the GUI thread's
// queue, the views and the program's file system.
//
//   program (GUI thread)            reader thread             browser
//   wke... exports ──commands──────────────────────────────► page target
//        ▲                          events ◄──────────────── (screencast,
//        └── GuiQueue ◄── frames decoded, events queued        fetch, bindings)
//
// Every view is one page target of the browser, reached through a flat
// session. Everything that calls into the program runs on the GUI thread.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>

#include "cdp_engine/browser.h"
#include "cdp_engine/connection.h"
#include "cdp_engine/gui_queue.h"
#include "cdp_engine/program_calls.h"
#include "cdp_engine/view.h"

namespace cdp {

struct Engine {
  bool initialised = false;
  bool stopping = false;  // Browser.close is on its way: a lost connection is expected
  bool userTold = false;  // the page cannot be shown, and the user knows
  std::deque<DWORD> restarts;  // when the browser was started again, oldest first
  BrowserProcess browser;
  Connection connection;
  GuiQueue queue;
  std::map<intptr_t, std::unique_ptr<View>> views;
  intptr_t nextView = 1;
  FileSystem fileSystem;
};

Engine& engine();

// Starts the browser (or takes over one of an earlier run) and connects to
// it, once; without a browser the user is told in a message box and no view
// can be made. On the GUI thread. A browser that dies later is started
// again and every view set up and loaded anew, three times a minute at most.
void startEngine();
// Closes every view and the browser.
void stopEngine();

}  // namespace cdp
