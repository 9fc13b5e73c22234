// Work handed to the engine together with program routines: walking the
// cookies with a visitor, and a URL request with its progress routines.
// Their adapters live under the view's user keys, like the event callbacks'.
#include "resources/callback_thunk.h"
#include "webview/browser_view.h"

namespace {

constexpr char kCookieVisitorKey[] = "qvCookieVisitorCallback";
constexpr int kCookieVisitorWords = 8;

struct RequestRoutine {
  const char* key;
  int wordCount;
};

// In the order of the callback block the engine takes.
constexpr RequestRoutine kRequestRoutines[] = {
    {"qvWillRedirectCallback", 5}, {"qvDidReceiveResponseCallback", 4}, {"qvDidReceiveDataCallback", 5},
    {"qvDidFailCallback", 4},      {"qvDidFinishLoadingCallback", 5},
};
constexpr int kRequestRoutineCount = sizeof kRequestRoutines / sizeof kRequestRoutines[0];

}  // namespace

void BrowserView::visitAllCookie(EngineRoutine visitor, intptr_t parameter) {
  // The previous visitor's adapter goes here (or in unregisterAllCallbacks).
  EngineRoutine adapter = replaceAdapter(kCookieVisitorKey, visitor, kCookieVisitorWords);
  wkeVisitAllCookie(view_, parameter, adapter);
}

int BrowserView::netStartUrlRequest(intptr_t request, intptr_t parameter, EngineRoutine willRedirect,
                                    EngineRoutine didReceiveResponse, EngineRoutine didReceiveData,
                                    EngineRoutine didFail, EngineRoutine didFinishLoading) {
  const EngineRoutine routines[kRequestRoutineCount] = {willRedirect, didReceiveResponse, didReceiveData, didFail,
                                                        didFinishLoading};
  // The previous request's adapters go first: a view keeps one request's.
  for (const RequestRoutine& entry : kRequestRoutines)
    releaseCallbackThunk(reinterpret_cast<void*>(wkeGetUserKeyValue(view_, entry.key)));
  // One word per routine (an adapter's address or 0); the engine copies the
  // block during the call, the adapters stay with the view.
  EngineRoutine block[kRequestRoutineCount] = {};
  for (int i = 0; i < kRequestRoutineCount; ++i) {
    if (routines[i] != nullptr) block[i] = CallbackThunk(routines[i], kRequestRoutines[i].wordCount);
  }
  for (int i = 0; i < kRequestRoutineCount; ++i)
    wkeSetUserKeyValue(view_, kRequestRoutines[i].key, reinterpret_cast<intptr_t>(block[i]));
  return wkeNetStartUrlRequest(view_, request, parameter, block);
}
