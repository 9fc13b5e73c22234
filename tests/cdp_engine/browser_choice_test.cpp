// Which browser the engine starts: the lightest one found.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cdp_engine/browser.h"

namespace {

// The size check comes first, so a tail longer than the text returns false before compare is given
// an out-of-range position.
bool endsWith(const std::wstring& text, const std::wstring& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Names the files that exist by how their path ends.
struct Case {
  // Label printed with every failure of this case.
  const char* what;
  // When true, Linux paths are searched as well as the Windows folders; when false, the last case
  // expects Linux paths to be ignored.
  bool wine;
  // The user's own browser path; when it is non-empty it is the only candidate, and a missing one
  // gives an empty result instead of falling back.
  const wchar_t* chosen;
  // A candidate counts as present when its full path ends with any of these.
  std::set<std::wstring> present;  // path endings
  const wchar_t* expected;         // path ending; empty: none found
};

TEST(BrowserChoice, TheLightestBrowserThatIsThere) {
  const Case cases[] = {
      {"Wine, both Debian browsers: the headless shell", true, L"",
       {L"\\usr\\lib\\chromium\\chromium-headless-shell", L"\\usr\\bin\\chromium"},
       L"\\usr\\lib\\chromium\\chromium-headless-shell"},
      {"Wine, only the full browser", true, L"", {L"\\usr\\bin\\chromium"}, L"\\usr\\bin\\chromium"},
      {"Wine, a Windows browser installed in the prefix", true, L"",
       {L"\\Microsoft\\Edge\\Application\\msedge.exe"}, L"\\Microsoft\\Edge\\Application\\msedge.exe"},
      {"Wine, none", true, L"", {}, L""},
      {"the user's choice wins", true, L"C:\\b\\mine.exe",
       {L"\\usr\\lib\\chromium\\chromium-headless-shell", L"\\b\\mine.exe"}, L"C:\\b\\mine.exe"},
      {"the user's choice, missing, is not replaced by another", true, L"C:\\b\\gone.exe",
       {L"\\usr\\lib\\chromium\\chromium-headless-shell"}, L""},
      {"Windows: Edge before Chrome", false, L"",
       {L"\\Google\\Chrome\\Application\\chrome.exe", L"\\Microsoft\\Edge\\Application\\msedge.exe"},
       L"\\Microsoft\\Edge\\Application\\msedge.exe"},
      {"Windows: Chrome installed for the user only", false, L"",
       {L"C:\\Users\\u\\AppData\\Local\\Google\\Chrome\\Application\\chrome.exe"},
       L"C:\\Users\\u\\AppData\\Local\\Google\\Chrome\\Application\\chrome.exe"},
      {"Windows: Linux paths are never looked at", false, L"", {L"\\usr\\bin\\chromium"}, L""},
  };
  for (const Case& c : cases) {
    cdp::BrowserPlaces places;
    places.chosen = c.chosen;
    places.wine = c.wine;
    // Fixed folders give the Windows candidates known prefixes; the per-user install case is found
    // only through localAppData.
    places.programFiles = L"C:\\Program Files";
    places.programFilesX86 = L"C:\\Program Files (x86)";
    places.localAppData = L"C:\\Users\\u\\AppData\\Local";
    // findBrowser gets this existence test instead of the file system, so the order in which it
    // tries candidates alone decides which one wins.
    const std::wstring found = cdp::findBrowser(places, [&](const std::wstring& path) {
      for (const std::wstring& tail : c.present)
        if (endsWith(path, tail)) return true;
      return false;
    });
    // An empty expected ending means nothing should be found and is compared exactly; otherwise
    // only the ending is checked, because the prefix comes from places.
    if (*c.expected == 0)
      EXPECT_EQ(found, L"") << c.what;
    else
      EXPECT_TRUE(endsWith(found, c.expected)) << c.what << ": " << testing::PrintToString(found);
  }
}

}  // namespace
