// The engine functions the program calls, exported by name with the
// caller-cleans convention. Each records its call first.
#include "standin.h"

using namespace standin;

namespace {

// Shared by wkeIsInitialize, the initialise and finalise exports, and standinInitialised; false
// until an initialise call.
bool initialised = false;

// Pointers travel as intptr_t words so record() can log them like integer arguments.
intptr_t word(const void* pointer) { return reinterpret_cast<intptr_t>(pointer); }

// Boolean results carry junk above the low byte on purpose: callers must look
// at the low byte only.
intptr_t booleanResult(bool value) { return 0x5A00 | (value ? 1 : 0); }

// Whether a routine's memory is still there: a host must withdraw a callback
// before it releases the adapter behind it.
std::string previousState(View* view, const char* name) {
  // With no view, no registration or a null routine, there is no earlier callback to check, so the
  // log line gets no text.
  if (view == nullptr) return {};
  auto found = view->events.find(name);
  if (found == view->events.end() || found->second.routine == nullptr) return {};
  MEMORY_BASIC_INFORMATION info = {};
  // A failed query, or any state other than committed, is logged as released. A host that freed
  // its adapter before replacing the callback therefore shows "previous released".
  if (VirtualQuery(found->second.routine, &info, sizeof info) == 0) return "previous released";
  return info.State == MEM_COMMIT ? "previous committed" : "previous released";
}

// The call is recorded before the routine is overwritten, so the logged state belongs to the
// routine being replaced. An unknown view is still logged, but nothing is stored.
void registerEvent(const char* name, intptr_t view, void* routine, intptr_t parameter) {
  View* target = findView(view);
  record(name, {view, word(routine), parameter}, previousState(target, name));
  if (target != nullptr) target->events[name] = {routine, parameter};
}

}  // namespace

// ---- engine start and stop ----

STANDIN_EXPORT intptr_t STANDIN_API wkeIsInitialize() {
  record("wkeIsInitialize", {});
  // Goes through booleanResult, so false arrives as 0x5A00 and true as 0x5A01.
  return booleanResult(initialised);
}

STANDIN_EXPORT void STANDIN_API wkeInitialize() {
  record("wkeInitialize", {});
  initialised = true;
}

// Only the 32-bit value at byte offset 208 of the settings is logged, as mask; null settings log
// no text. Like wkeInitialize, this sets the engine as initialised.
STANDIN_EXPORT void STANDIN_API wkeInitializeEx(const void* settings) {
  std::string mask;
  if (settings != nullptr)
    mask = "mask=" + std::to_string(*reinterpret_cast<const uint32_t*>(static_cast<const char*>(settings) + 208));
  record("wkeInitializeEx", {word(settings)}, mask);
  initialised = true;
}

STANDIN_EXPORT void STANDIN_API wkeFinalize() {
  record("wkeFinalize", {});
  // Logs whether the last host window passed to wkeSetHandle still exists, so a test can check
  // that finalising came before the window was destroyed.
  note("host window alive at finalize " + std::to_string(IsWindow(lastHostWindow()) ? 1 : 0));
  initialised = false;
}

// Each call replaces all five hooks at once; standinFileSystem reports the latest set.
STANDIN_EXPORT void STANDIN_API wkeSetFileSystem(void* open, void* close, void* size, void* read, void* seek) {
  record("wkeSetFileSystem", {word(open), word(close), word(size), word(read), word(seek)});
  fileSystem() = {open, close, size, read, seek};
}

// ---- views ----

STANDIN_EXPORT intptr_t STANDIN_API wkeCreateWebView() {
  record("wkeCreateWebView", {});
  intptr_t result = 0;
  // A scripted value, such as 0, is returned in place of a new view, so a test can make view
  // creation fail without creating anything.
  if (scriptedResult("wkeCreateWebView", result)) return result;
  return word(createView());
}

STANDIN_EXPORT void STANDIN_API wkeDestroyWebView(intptr_t view) {
  record("wkeDestroyWebView", {view});
  // The note and the destruction happen only for a known view; an unknown handle is just recorded.
  if (View* target = findView(view)) {
    note("host window alive at destroy " + std::to_string(IsWindow(lastHostWindow()) ? 1 : 0));
    destroyView(target);
  }
}

STANDIN_EXPORT void STANDIN_API wkeSetHandle(intptr_t view, HWND window) {
  record("wkeSetHandle", {view, word(window)});
  if (View* target = findView(view)) target->host = window;
  // A null window leaves the remembered host as it was, so later notes still refer to the last
  // real host.
  if (window != nullptr) setLastHostWindow(window);
}

STANDIN_EXPORT HWND STANDIN_API wkeGetHostHWND(intptr_t view) {
  record("wkeGetHostHWND", {view});
  View* target = findView(view);
  return target != nullptr ? target->host : nullptr;
}

STANDIN_EXPORT void STANDIN_API wkeSetTransparent(intptr_t view, intptr_t transparent) {
  record("wkeSetTransparent", {view, transparent});
  // Only the low byte counts, matching booleanResult: 0x100 sets transparent to false.
  if (View* target = findView(view)) target->transparent = (transparent & 0xFF) != 0;
}

STANDIN_EXPORT void STANDIN_API wkeResize(intptr_t view, intptr_t width, intptr_t height) {
  record("wkeResize", {view, width, height});
  if (View* target = findView(view)) {
    // Resizing only marks the view dirty; painting waits for wkeRepaintIfNeeded.
    resizeSurface(*target, static_cast<int>(width), static_cast<int>(height));
    target->dirty = true;
  }
}

STANDIN_EXPORT void STANDIN_API wkeRepaintIfNeeded(intptr_t view) {
  record("wkeRepaintIfNeeded", {view});
  View* target = findView(view);
  // The flag is cleared before painting, so a paint callback that asks for another repaint finds
  // nothing to do and returns at once.
  if (target == nullptr || !target->dirty) return;
  target->dirty = false;
  paintSurface(*target);
  // The paint callback receives the view's DC and the whole area, from 0,0 to width by height.
  fireEvent(*target, "wkeOnPaintUpdated", {word(target->dc), 0, 0, target->width, target->height});
}

STANDIN_EXPORT HDC STANDIN_API wkeGetViewDC(intptr_t view) {
  record("wkeGetViewDC", {view});
  View* target = findView(view);
  return target != nullptr ? target->dc : nullptr;
}

STANDIN_EXPORT void STANDIN_API wkeSetUserKeyValue(intptr_t view, const char* key, intptr_t value) {
  record("wkeSetUserKeyValue", {view, word(key), value}, key != nullptr ? key : "");
  // A null key is logged with empty text and is not stored.
  if (View* target = findView(view); target != nullptr && key != nullptr) target->userKeys[key] = value;
}

// A missing view, a null key or a key never set all read as 0.
STANDIN_EXPORT intptr_t STANDIN_API wkeGetUserKeyValue(intptr_t view, const char* key) {
  record("wkeGetUserKeyValue", {view, word(key)}, key != nullptr ? key : "");
  View* target = findView(view);
  if (target == nullptr || key == nullptr) return 0;
  auto found = target->userKeys.find(key);
  return found != target->userKeys.end() ? found->second : 0;
}

STANDIN_EXPORT const wchar_t* STANDIN_API wkeGetStringW(intptr_t string) {
  record("wkeGetStringW", {string});
  return stringText(string);
}

// ---- view settings and loading ----

STANDIN_EXPORT void STANDIN_API wkeSetNavigationToNewWindowEnable(intptr_t view, intptr_t enable) {
  record("wkeSetNavigationToNewWindowEnable", {view, enable});
}

STANDIN_EXPORT void STANDIN_API wkeSetTouchEnabled(intptr_t view, intptr_t enable) {
  record("wkeSetTouchEnabled", {view, enable});
}

STANDIN_EXPORT void STANDIN_API wkeSetDeviceParameter(intptr_t view, const char* name, const char* value, int intValue,
                                                      float floatValue) {
  // The float is logged as its bit pattern, copied with memcpy, because the word list holds
  // integers only; 1.0f logs as 3f800000.
  uint32_t floatBits = 0;
  static_assert(sizeof floatBits == sizeof floatValue);
  memcpy(&floatBits, &floatValue, sizeof floatBits);
  // Logged as "name=value", for example navigator.platform=Linux; null parts become empty.
  std::string text = std::string(name != nullptr ? name : "") + "=" + (value != nullptr ? value : "");
  record("wkeSetDeviceParameter", {view, word(name), word(value), intValue, static_cast<intptr_t>(floatBits)}, text);
}

STANDIN_EXPORT void STANDIN_API wkeLoadFileW(intptr_t view, const wchar_t* path) {
  // The path is logged in UTF-8 before loading starts, so this line comes before anything the load
  // writes.
  record("wkeLoadFileW", {view, word(path)}, utf8(path));
  if (View* target = findView(view)) loadFile(*target, path);
}

// ---- event callbacks ----

#define STANDIN_EVENT(name)                                                                \
  STANDIN_EXPORT void STANDIN_API name(intptr_t view, void* routine, intptr_t parameter) { \
    registerEvent(#name, view, routine, parameter);                                        \
  }

// Each expansion exports a registration function under its own name. registerEvent stores the
// routine under that same name, and standinFireEvent and standinEventRoutine look it up there.
STANDIN_EVENT(wkeOnPaintUpdated)
#ifndef STANDIN_WITHOUT_TITLE_EVENT  // the variant that tests a missing function
STANDIN_EVENT(wkeOnTitleChanged)
#endif
STANDIN_EVENT(wkeOnURLChanged)
STANDIN_EVENT(wkeOnURLChanged2)
STANDIN_EVENT(wkeOnAlertBox)
STANDIN_EVENT(wkeOnConfirmBox)
STANDIN_EVENT(wkeOnPromptBox)
STANDIN_EVENT(wkeOnNavigation)
STANDIN_EVENT(wkeOnCreateView)
STANDIN_EVENT(wkeOnDocumentReady)
STANDIN_EVENT(wkeOnDocumentReady2)
STANDIN_EVENT(wkeOnLoadingFinish)
STANDIN_EVENT(wkeOnDownload)
STANDIN_EVENT(wkeOnConsole)
STANDIN_EVENT(wkeOnLoadUrlBegin)
STANDIN_EVENT(wkeOnLoadUrlEnd)
STANDIN_EVENT(wkeOnDidCreateScriptContext)
STANDIN_EVENT(wkeOnWillReleaseScriptContext)
STANDIN_EVENT(wkeNetOnResponse)
STANDIN_EVENT(wkeOnMouseOverUrlChanged)
STANDIN_EVENT(wkeOnWillMediaLoad)

STANDIN_EXPORT void STANDIN_API wkeShowDevtools(intptr_t view, const wchar_t* path, void* routine, intptr_t parameter) {
  // Unlike the STANDIN_EVENT functions, this stores the callback without logging the state of the
  // routine it replaces.
  record("wkeShowDevtools", {view, word(path), word(routine), parameter}, utf8(path));
  if (View* target = findView(view)) target->events["wkeShowDevtools"] = {routine, parameter};
}

// Returns 0 unless a test has scripted a result for this function.
STANDIN_EXPORT intptr_t STANDIN_API wkeNetGetFavicon(intptr_t view, void* routine, intptr_t parameter) {
  record("wkeNetGetFavicon", {view, word(routine), parameter});
  if (View* target = findView(view)) target->events["wkeNetGetFavicon"] = {routine, parameter};
  intptr_t result = 0;
  scriptedResult("wkeNetGetFavicon", result);
  return result;
}

// ---- test-only exports: driving the engine from a test ----

// Calls the routine registered on `view` with `registration` (the engine
// function's name) as the engine would: (view, parameter, words...). 0 when
// nothing is registered.
STANDIN_EXPORT intptr_t STANDIN_API standinFireEvent(intptr_t view, const char* registration, int wordCount,
                                                     const intptr_t* words) {
  View* target = findView(view);
  if (target == nullptr || registration == nullptr) return 0;
  auto found = target->events.find(registration);
  if (found == target->events.end() || found->second.routine == nullptr) return 0;
  // The routine receives view and parameter first, then at most six caller words; extra words are
  // dropped, so a wordCount of 3 gives a count of 5.
  intptr_t all[8] = {view, found->second.parameter};
  int count = 2;
  for (int i = 0; i < wordCount && count < 8; ++i) all[count++] = words[i];
  return callRoutine(found->second.routine, all, count);
}

// The routine registered on `view` with `registration`, or 0.
STANDIN_EXPORT intptr_t STANDIN_API standinEventRoutine(intptr_t view, const char* registration) {
  // Looks up the routine without calling it or recording anything.
  View* target = findView(view);
  if (target == nullptr || registration == nullptr) return 0;
  auto found = target->events.find(registration);
  return found != target->events.end() ? word(found->second.routine) : 0;
}

// Whether `view` names a live view.
STANDIN_EXPORT int STANDIN_API standinViewExists(intptr_t view) { return findView(view) != nullptr ? 1 : 0; }

// Whether the engine is initialised, without recording a call.
STANDIN_EXPORT int STANDIN_API standinInitialised() { return initialised ? 1 : 0; }

// The five file-system routines registered last (open, close, size, read,
// seek), written to out[0..4].
STANDIN_EXPORT void STANDIN_API standinFileSystem(intptr_t* out) {
  // out must have room for five words, written in the order the hooks were passed to
  // wkeSetFileSystem.
  FileSystem& hooks = fileSystem();
  out[0] = word(hooks.open);
  out[1] = word(hooks.close);
  out[2] = word(hooks.size);
  out[3] = word(hooks.read);
  out[4] = word(hooks.seek);
}
