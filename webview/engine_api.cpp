#include "webview/engine_api.h"

#include "base/text_convert.h"

namespace {

constexpr wchar_t kEngineLibrary[] = L"node.dll";

// The only message the binding ever shows: without its engine the program
// cannot show its page, so it says what is missing and ends.
[[noreturn]] void engineMissing(const AnsiText& what) {
  AnsiText text = gbk("无法启动网页引擎：缺少 ") + what + gbk("。程序将退出。");
  ByteArray wideText = toWide(text);
  ByteArray wideCaption = toWide(gbk("网页引擎错误"));
  MessageBoxW(nullptr, wideChars(wideText), wideChars(wideCaption), MB_OK | MB_ICONERROR | MB_TASKMODAL);
  ExitProcess(static_cast<UINT>(-1));
}

HMODULE engineLibrary() {
  static HMODULE library = nullptr;
  if (library == nullptr) {
    library = LoadLibraryW(kEngineLibrary);
    if (library == nullptr) engineMissing(gbk("引擎库 ") + "node.dll");
  }
  return library;
}

}  // namespace

void* engineFunction(const char* name) {
  FARPROC function = GetProcAddress(engineLibrary(), name);
  if (function == nullptr) engineMissing(gbk("node.dll 中的函数 ") + name);
  return reinterpret_cast<void*>(function);
}

// Each function keeps its own address, looked up at its first call.
#define LK_DEFINE_ENGINE_FUNCTION(result, name, parameters, arguments)                  \
  result name parameters {                                                              \
    using Function = result(ENGINE_API*) parameters;                                    \
    static const Function function = reinterpret_cast<Function>(engineFunction(#name)); \
    return function arguments;                                                          \
  }
LK_ENGINE_FUNCTIONS(LK_DEFINE_ENGINE_FUNCTION)
#undef LK_DEFINE_ENGINE_FUNCTION
