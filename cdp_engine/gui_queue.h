// Work handed from the reader thread to the GUI thread.
//
// The program expects every callback (title, paint, file-system hooks) on its
// GUI thread, synchronously. A hidden message-only window, made on the thread
// that initialises the engine, runs queued work inside that thread's message
// loop (any loop, modal ones included).
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

namespace cdp {

class GuiQueue {
 public:
  GuiQueue() = default;
  ~GuiQueue() { destroy(); }
  GuiQueue(const GuiQueue&) = delete;
  GuiQueue& operator=(const GuiQueue&) = delete;

  bool create();   // on the GUI thread
  void destroy();  // on the GUI thread; queued work is dropped
  // From any thread: run `work` on the GUI thread soon.
  void post(std::function<void()> work);
  // On the GUI thread: run what is queued now.
  void runPending();

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  std::mutex lock_;
  std::deque<std::function<void()>> work_;
  bool posted_ = false;
};

}  // namespace cdp
