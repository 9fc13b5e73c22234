// Loading a page: the way an engine reads a local file through the host's
// file system (open, size, seek, read in pieces, close), then the page's
// title is reported to the title callback and the repainted surface to the
// paint callback.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "standin.h"

namespace standin {
namespace {

constexpr int kReadPiece = 64 * 1024;
constexpr long long kReadLimit = 256LL * 1024 * 1024;

std::string lowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::wstring wideFromUtf8(const std::string& text) {
  if (text.empty()) return {};
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(size, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
  return result;
}

// The text between <title ...> and </title>, spaces at both ends dropped;
// empty when the page has none.
std::string pageTitle(const std::string& page) {
  // Only the head matters; a lower-case copy of the start is enough.
  std::string head = lowerAscii(page.substr(0, std::min<size_t>(page.size(), 256 * 1024)));
  size_t open = head.find("<title");
  if (open == std::string::npos) return {};
  size_t start = head.find('>', open);
  if (start == std::string::npos) return {};
  ++start;
  size_t end = head.find("</title", start);
  if (end == std::string::npos) return {};
  std::string title = page.substr(start, end - start);
  const char* spaces = " \t\r\n";
  size_t first = title.find_first_not_of(spaces);
  if (first == std::string::npos) return {};
  return title.substr(first, title.find_last_not_of(spaces) - first + 1);
}

// Reads the whole file through the registered hooks; false when it cannot be
// opened.
bool readThroughHooks(const std::string& path, std::string& page) {
  FileSystem& hooks = fileSystem();
  intptr_t handle = callRoutine(hooks.open, {reinterpret_cast<intptr_t>(path.c_str())});
  note("open " + std::to_string(static_cast<long long>(handle)));
  if (handle == 0) return false;
  const intptr_t size = static_cast<int32_t>(callRoutine(hooks.size, {handle}));
  callRoutine(hooks.seek, {handle, 0, 0});
  std::vector<char> piece(kReadPiece);
  long long total = 0;
  for (;;) {
    intptr_t got =
        static_cast<int32_t>(callRoutine(hooks.read, {handle, reinterpret_cast<intptr_t>(piece.data()), kReadPiece}));
    if (got <= 0) break;
    page.append(piece.data(), static_cast<size_t>(std::min<intptr_t>(got, kReadPiece)));
    total += got;
    // A hook that keeps answering would otherwise never let go.
    if ((size > 0 && total >= size) || total >= kReadLimit) break;
  }
  callRoutine(hooks.close, {handle});
  note("read " + std::to_string(total) + " of " + std::to_string(static_cast<long long>(size)));
  return true;
}

// "file:\\index.html" -> "file:///index.html", as a browser names the document.
std::string fileUrl(const std::string& path) {
  std::string rest = path;
  if (lowerAscii(rest.substr(0, 5)) == "file:") rest = rest.substr(5);
  size_t start = rest.find_first_not_of("/\\");
  rest = start == std::string::npos ? std::string() : rest.substr(start);
  std::replace(rest.begin(), rest.end(), '\\', '/');
  return "file:///" + rest;
}

}  // namespace

void loadFile(View& view, const wchar_t* path) {
  std::string pathText = utf8(path);
  std::string page;
  bool found = false;
  if (fileSystem().open != nullptr)
    found = readThroughHooks(pathText, page);
  else
    note("no file system registered");

  view.url = fileUrl(pathText);
  readHostValues(view, found ? page : std::string());
  std::string title = found ? pageTitle(page) : std::string();
  if (title.empty()) title = pathText;  // as browsers do for a page without a title
  note("title " + title);
  view.title = wideFromUtf8(title);
  fireEvent(view, "wkeOnTitleChanged", {makeString(view.title)});

  paintSurface(view);
  fireEvent(view, "wkeOnPaintUpdated", {reinterpret_cast<intptr_t>(view.dc), 0, 0, view.width, view.height});
  if (found) startPage(view);
}

}  // namespace standin
