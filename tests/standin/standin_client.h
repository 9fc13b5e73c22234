// A test's view of the engine stand-in (node.dll) loaded in its own process:
// the call record and the test-only exports, resolved by name.
//
//   StandIn engine;                         // node.dll, loaded beside the test
//   engine.clearCalls();
//   ... code under test calls the engine ...
//   engine.calls()  -> {{"wkeCreateWebView", {}, ""}, {"wkeSetUserKeyValue", {view, key, value}, "qvhWnd"}, ...}
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct StandInCall {
  std::string function;
  std::vector<intptr_t> words;  // raw argument words, in order
  std::string text;             // UTF-8 copy of the call's text argument, if any
};

class StandIn {
 public:
  StandIn() : module_(LoadLibraryW(L"node.dll")) {}
  ~StandIn() {
    if (module_) FreeLibrary(module_);
  }
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

  bool loaded() const { return module_ != nullptr; }

  std::vector<StandInCall> calls() const {
    std::vector<StandInCall> result;
    int count = function<int (*)()>("standinCallCount")();
    for (int i = 0; i < count; ++i) {
      StandInCall call;
      call.function = function<const char* (*)(int)>("standinCallName")(i);
      call.text = function<const char* (*)(int)>("standinCallText")(i);
      int words = function<int (*)(int)>("standinCallWordCount")(i);
      for (int w = 0; w < words; ++w) call.words.push_back(function<intptr_t (*)(int, int)>("standinCallWord")(i, w));
      result.push_back(call);
    }
    return result;
  }
  // The calls of one function, in order.
  std::vector<StandInCall> callsOf(const std::string& name) const {
    std::vector<StandInCall> result;
    for (const StandInCall& call : calls())
      if (call.function == name) result.push_back(call);
    return result;
  }
  // The names of the calls, leaving out the given ones (such as user-key reads).
  std::vector<std::string> names(const std::vector<std::string>& leaveOut = {}) const {
    std::vector<std::string> result;
    for (const StandInCall& call : calls()) {
      bool skip = false;
      for (const std::string& name : leaveOut) skip = skip || name == call.function;
      if (!skip) result.push_back(call.function);
    }
    return result;
  }
  void clearCalls() const { function<void (*)()>("standinClearCalls")(); }
  void setResult(const char* name, intptr_t value) const {
    function<void (*)(const char*, intptr_t)>("standinSetResult")(name, value);
  }
  void clearResult(const char* name) const { function<void (*)(const char*)>("standinClearResult")(name); }

  // Calls what is registered on `view` with `registration` as the engine
  // would: (view, parameter, words...).
  intptr_t fire(intptr_t view, const char* registration, std::vector<intptr_t> words = {}) const {
    return function<intptr_t (*)(intptr_t, const char*, int, const intptr_t*)>("standinFireEvent")(
        view, registration, static_cast<int>(words.size()), words.data());
  }
  intptr_t eventRoutine(intptr_t view, const char* registration) const {
    return function<intptr_t (*)(intptr_t, const char*)>("standinEventRoutine")(view, registration);
  }
  bool viewExists(intptr_t view) const { return function<int (*)(intptr_t)>("standinViewExists")(view) != 0; }
  bool initialised() const { return function<int (*)()>("standinInitialised")() != 0; }
  std::vector<intptr_t> fileSystem() const {
    std::vector<intptr_t> hooks(5);
    function<void (*)(intptr_t*)>("standinFileSystem")(hooks.data());
    return hooks;
  }

 private:
  template <typename F>
  F function(const char* name) const {
    return reinterpret_cast<F>(GetProcAddress(module_, name));
  }
  HMODULE module_;
};
