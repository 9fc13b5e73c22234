/*
 * Runs work posted from any thread inside the GUI thread's message loop. create makes a
 * message-only window whose user data points back at the queue; post appends to work_ under lock_
 * and sends one private message while posted_ is false; windowProc hands that message to
 * runPending, which takes the whole batch. post drops work while no window exists, so create must
 * come first.
 */
#include "cdp_engine/gui_queue.h"

#include "cdp_engine/trace.h"

namespace cdp {
namespace {

constexpr UINT kRunQueued = WM_APP + 1;
constexpr wchar_t kClassName[] = L"LarkspanCdpEngineQueue";

HINSTANCE thisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&thisModule), &module);
  return module;
}

}  // namespace

bool GuiQueue::create() {
  if (window_ != nullptr) return true;
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = thisModule();
  windowClass.lpszClassName = kClassName;
  RegisterClassExW(&windowClass);  // fails harmlessly when registered before
  window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, thisModule(), nullptr);
  if (window_ == nullptr) return false;
  // windowProc finds the queue through this pointer; a message read before it is set gets null and
  // is ignored.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return true;
}

void GuiQueue::destroy() {
  if (window_ != nullptr) {
    DestroyWindow(window_);
    window_ = nullptr;
  }
  std::lock_guard<std::mutex> lock(lock_);
  work_.clear();
  posted_ = false;
}

void GuiQueue::post(std::function<void()> work) {
  std::lock_guard<std::mutex> lock(lock_);
  if (window_ == nullptr) return;
  work_.push_back(std::move(work));
  // One wake-up message at a time: a burst of events costs one message.
  if (!posted_) {
    // When posting fails posted_ stays false, so the next post tries again.
    posted_ = PostMessageW(window_, kRunQueued, 0, 0) != FALSE;
    if (!posted_) trace("post failed " + std::to_string(GetLastError()));
  }
}

void GuiQueue::runPending() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(lock_);
    batch.swap(work_);
    // posted_ is cleared with the swap and the work runs outside the lock, so work that posts more
    // gets a new message.
    posted_ = false;
  }
  trace("gui runs " + std::to_string(batch.size()));
  for (auto& work : batch) work();
}

LRESULT CALLBACK GuiQueue::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunQueued) {
    if (auto* queue = reinterpret_cast<GuiQueue*>(GetWindowLongPtrW(window, GWLP_USERDATA))) queue->runPending();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace cdp
