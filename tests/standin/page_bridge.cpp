// The page's side of the program's bridge, as far as a stand-in without a
// script engine can play it: the host values the program wrote into the
// page, and navigations the page starts, which the program's navigation
// callback may cancel (how the page sends its messages).
#include <string>

#include "standin.h"

namespace standin {
namespace {

constexpr char kMetaStart[] = "<meta name=\"larkspan-host\" content=\"";

std::wstring wideFromUtf8(const std::string& text) {
  if (text.empty()) return {};
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(size, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
  return result;
}

// The value of `name` in "a=1&key=abc&...", "" when absent.
std::string hostValue(const std::string& values, const std::string& name) {
  size_t at = 0;
  while (at < values.size()) {
    size_t end = values.find('&', at);
    if (end == std::string::npos) end = values.size();
    std::string pair = values.substr(at, end - at);
    if (pair.compare(0, name.size() + 1, name + "=") == 0) {
      std::string value = pair.substr(name.size() + 1);
      size_t blank = value.find(' ');
      return blank == std::string::npos ? value : value.substr(0, blank);
    }
    at = end + 1;
  }
  return {};
}

}  // namespace

void readHostValues(View& view, const std::string& page) {
  view.hostValues.clear();
  size_t start = page.find(kMetaStart);
  if (start == std::string::npos) return;
  start += sizeof kMetaStart - 1;
  size_t end = page.find('"', start);
  if (end != std::string::npos) view.hostValues = page.substr(start, end - start);
}

intptr_t navigate(View& view, const std::wstring& url) {
  // Type 5: a navigation the page's script started.
  intptr_t result = 1;
  if (view.events.count("wkeOnNavigation") && view.events["wkeOnNavigation"].routine != nullptr)
    result = fireEvent(view, "wkeOnNavigation", {5, makeString(url)});
  note("navigate " + utf8(url.c_str()) + " -> " + std::to_string(static_cast<long long>(result & 0xFF)));
  return result;
}

void startPage(View& view) {
  wchar_t flag[8] = {};
  if (GetEnvironmentVariableW(L"LK_STANDIN_PAGE_READY", flag, 8) == 0) return;
  const std::string key = hostValue(view.hostValues, "key");
  // {"key":"...","id":1,"action":"ready","args":{}}, percent-encoded as the page does.
  std::string json = "{\"key\":\"" + key + "\",\"id\":1,\"action\":\"ready\",\"args\":{}}";
  std::string url = "larkspan:";
  static const char digits[] = "0123456789ABCDEF";
  for (unsigned char c : json) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += digits[c >> 4];
      url += digits[c & 15];
    }
  }
  navigate(view, wideFromUtf8(url));
}

}  // namespace standin

using namespace standin;

// ---- test-only exports: the page's side of the bridge ----

// The page navigates to `url`; answers the navigation callback's result.
STANDIN_EXPORT intptr_t STANDIN_API standinNavigate(intptr_t view, const wchar_t* url) {
  View* target = findView(view);
  if (target == nullptr || url == nullptr) return 0;
  return navigate(*target, url);
}

// The host values the program wrote into the page the view loaded last.
STANDIN_EXPORT const char* STANDIN_API standinHostValues(intptr_t view) {
  View* target = findView(view);
  return target != nullptr ? target->hostValues.c_str() : "";
}
