#include <cstdio>
#include <string>
#include <vector>

#include "standin.h"

namespace standin {
namespace {

// One received call: the function name, its arguments as pointer-sized words, and any readable
// text taken from them.
struct CallRecord {
  std::string function;
  std::vector<intptr_t> words;
  std::string text;
};

std::vector<CallRecord>& calls() {
  static std::vector<CallRecord> records;
  return records;
}

// Return values scripted by a test, keyed by engine function name; an entry affects only functions
// that consult scriptedResult.
std::map<std::string, intptr_t>& scripted() {
  static std::map<std::string, intptr_t> results;
  return results;
}

// The log file named by LK_STANDIN_LOG, for tests that run the whole program
// in a process of its own. Every line is flushed at once: the program may end
// with ExitProcess at any moment.
FILE* logFile() {
  static FILE* file = nullptr;
  static bool opened = false;
  // The environment is read once only. If the variable is unset or the path does not fit in
  // MAX_PATH, file stays null and every later write is skipped. Append mode adds to whatever the
  // file already holds.
  if (!opened) {
    opened = true;
    wchar_t path[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(L"LK_STANDIN_LOG", path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) file = _wfopen(path, L"ab");
  }
  return file;
}

void writeLine(const std::string& line) {
  if (FILE* file = logFile()) {
    std::fwrite(line.data(), 1, line.size(), file);
    std::fputc('\n', file);
    std::fflush(file);
  }
}

}  // namespace

// The size reported by WideCharToMultiByte counts the terminator, so the result is built one byte
// shorter; null or empty input gives an empty string.
std::string utf8(const wchar_t* text) {
  if (text == nullptr) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string result(size - 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
  return result;
}

void record(const char* function, std::initializer_list<intptr_t> words, const std::string& text) {
  calls().push_back({function, std::vector<intptr_t>(words), text});
  std::string line = function;
  char word[32];
  for (intptr_t value : words) {
    // Words are printed as unsigned hex, so wkeResize with 800 and 600 logs "320 258", and -1 logs
    // as ffffffffffffffff.
    std::snprintf(word, sizeof word, " %llx", static_cast<unsigned long long>(value));
    line += word;
  }
  // The " | " separator lets a line's text be matched apart from its words.
  if (!text.empty()) line += " | " + text;
  writeLine(line);
}

void note(const std::string& line) { writeLine("# " + line); }

bool scriptedResult(const std::string& function, intptr_t& result) {
  auto found = scripted().find(function);
  if (found == scripted().end()) return false;
  result = found->second;
  return true;
}

}  // namespace standin

using namespace standin;

// ---- test-only exports: reading the call record, scripting results ----

STANDIN_EXPORT int STANDIN_API standinCallCount() { return static_cast<int>(calls().size()); }

// Every accessor checks the index: out of range gives nullptr for text, -1 for a word count and 0
// for a word.
STANDIN_EXPORT const char* STANDIN_API standinCallName(int index) {
  if (index < 0 || index >= standinCallCount()) return nullptr;
  return calls()[index].function.c_str();
}

STANDIN_EXPORT int STANDIN_API standinCallWordCount(int index) {
  if (index < 0 || index >= standinCallCount()) return -1;
  return static_cast<int>(calls()[index].words.size());
}

STANDIN_EXPORT intptr_t STANDIN_API standinCallWord(int index, int word) {
  if (index < 0 || index >= standinCallCount()) return 0;
  const auto& words = calls()[index].words;
  return word >= 0 && word < static_cast<int>(words.size()) ? words[word] : 0;
}

STANDIN_EXPORT const char* STANDIN_API standinCallText(int index) {
  if (index < 0 || index >= standinCallCount()) return nullptr;
  return calls()[index].text.c_str();
}

STANDIN_EXPORT void STANDIN_API standinClearCalls() { calls().clear(); }

STANDIN_EXPORT void STANDIN_API standinSetResult(const char* function, intptr_t value) { scripted()[function] = value; }

STANDIN_EXPORT void STANDIN_API standinClearResult(const char* function) { scripted().erase(function); }
