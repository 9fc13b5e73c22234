// A windowless view on the engine stand-in, its call record, and what the
// stand-in records of text arguments: hex of every byte up to and including
// the terminator ("null" for a null address).
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/standin/standin_client.h"
#include "webview/browser_view.h"

// Hex of the bytes as given.
inline std::string hexOf(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : bytes) {
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}
// A narrow text as the engine receives it: its bytes and the zero byte.
inline std::string hexNarrow(const std::string& text) { return hexOf(text + std::string(1, '\0')); }
// A UTF-16 text as the engine receives it: its units and the zero unit.
inline std::string hexWide(const std::u16string& text) {
  return hexOf(std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2) + std::string(2, '\0'));
}
inline std::vector<uint8_t> fromHex(const std::string& text) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return bytes;
}

inline bool isReleasedMemory(intptr_t address) {
  MEMORY_BASIC_INFORMATION info = {};
  return VirtualQuery(reinterpret_cast<void*>(address), &info, sizeof info) == 0 || info.State == MEM_FREE;
}

// The stand-in's exports for string results, request routines and strings.
class StandInTexts {
 public:
  StandInTexts() : module_(GetModuleHandleW(L"node.dll")) {}
  void setText(const char* function, const std::string& bytes) const {
    function_<void (*)(const char*, const void*, int)>("standinSetTextResult")(function, bytes.data(),
                                                                               static_cast<int>(bytes.size()));
  }
  void setWide(const char* function, const std::u16string& text) const {
    setText(function, std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
  }
  void clearText(const char* function) const { function_<void (*)(const char*)>("standinClearTextResult")(function); }
  intptr_t requestRoutine(int index) const { return function_<intptr_t (*)(int)>("standinRequestRoutine")(index); }
  intptr_t makeString(const wchar_t* text) const {
    return function_<intptr_t (*)(const wchar_t*)>("standinMakeString")(text);
  }

 private:
  template <typename F>
  F function_(const char* name) const {
    return reinterpret_cast<F>(GetProcAddress(module_, name));
  }
  HMODULE module_;
};

class OperationsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine.loaded());
    ASSERT_TRUE(view.createOnWindow(nullptr, false));
    handle = view.getViewHandle();
    ASSERT_NE(handle, 0);
    engine.clearCalls();
  }
  void TearDown() override {
    view.destroy();
    stopEngine();
  }
  // The one call of `function` since the last clearCalls.
  StandInCall onlyCall(const char* function) const {
    std::vector<StandInCall> found = engine.callsOf(function);
    EXPECT_EQ(found.size(), 1u) << function;
    return found.empty() ? StandInCall{} : found.back();
  }

  StandIn engine;  // loaded first, so node.dll is there for texts
  StandInTexts texts;
  BrowserView view;
  EngineView handle = 0;
};
