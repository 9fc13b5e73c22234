// The names a file has on both sides of the browser.
#include "cdp_engine/file_urls.h"

#include <gtest/gtest.h>

namespace {

// One table shape serves both directions: path is the name the program uses, url is the browser's
// form.
struct UrlCase {
  const char* path;
  const char* url;
};

TEST(FileUrl, FromTheNamesTheProgramLoads) {
  // fileUrl accepts "file:" in any case with one or two backslashes or slashes, as well as bare
  // drive paths. Backslashes become slashes, and space, '#', '?' and '%' are percent-escaped so
  // they stay part of the path.
  const UrlCase cases[] = {
      {"file:\\index.html", "file:///index.html"},
      {"file:///index.html", "file:///index.html"},
      {"FILE:\\\\sub\\a.html", "file:///sub/a.html"},
      {"C:\\x\\y.html", "file:///C:/x/y.html"},
      // Characters that would end or change the path in a URL are escaped.
      {"file:\\a b#c?d%e.html", "file:///a%20b%23c%3Fd%25e.html"},
      {"file:", "file:///"},
  };
  for (const UrlCase& c : cases) EXPECT_EQ(cdp::fileUrl(c.path), c.url) << c.path;
}

// hookPath goes the other way, to "file:\\" plus a backslashed, unescaped path. It drops the query
// and fragment, decodes UTF-8 escapes back into bytes and leaves a malformed escape such as "%zz"
// as it is.
TEST(HookPath, FromTheUrlsThePageRequests) {
  const UrlCase cases[] = {
      {"file:\\\\index.html", "file:///index.html"},
      {"file:\\\\img\\a b.png", "file:///img/a%20b.png"},
      // Query and fragment are not part of the name.
      {"file:\\\\app.js", "file:///app.js?v=3#top"},
      {"file:\\\\中文.css", "file:///%E4%B8%AD%E6%96%87.css"},
      // A broken escape is kept as it is.
      {"file:\\\\100%zz.txt", "file:///100%zz.txt"},
      {"file:\\\\", "file:"},
  };
  for (const UrlCase& c : cases) EXPECT_EQ(cdp::hookPath(c.url), c.path) << c.url;
}

// fileUrl here gets one backslash after "file:" but hookPath gives two. The lambda builds the
// expected name with slashes turned into backslashes, and "%25" inside a name must come back
// literally.
TEST(HookPath, RoundTripsWhatFileUrlEscaped) {
  for (const char* name : {"a b#c?d%e.html", "x/y/z.js", "百分号%25.txt"})
    EXPECT_EQ(cdp::hookPath(cdp::fileUrl(std::string("file:\\") + name)),
              "file:\\\\" + [&] {
                std::string s = name;
                for (char& c : s)
                  if (c == '/') c = '\\';
                return s;
              }())
        << name;
}

// The extension comes from the path alone, after query and fragment are cut off and compared
// without regard to case. "x?a.html" therefore has no extension and gets the default type, and
// "a.html.exe" is judged by its last extension.
TEST(MimeType, ByExtensionWhateverTheCaseAndQuery) {
  const std::pair<const char*, const char*> cases[] = {
      {"file:///index.html", "text/html"},     {"file:///A.HTM", "text/html"},
      {"file:///app.js?v=1", "text/javascript"}, {"file:///s.css#x", "text/css"},
      {"file:///d.json", "application/json"},  {"file:///i.svg", "image/svg+xml"},
      {"file:///i.png", "image/png"},          {"file:///i.JPEG", "image/jpeg"},
      {"file:///i.gif", "image/gif"},          {"file:///favicon.ico", "image/x-icon"},
      {"file:///a.html.exe", "application/octet-stream"}, {"file:///noext", "application/octet-stream"},
      {"file:///x?a.html", "application/octet-stream"},
  };
  for (const auto& [url, type] : cases) EXPECT_EQ(cdp::mimeType(url), type) << url;
}

}  // namespace
