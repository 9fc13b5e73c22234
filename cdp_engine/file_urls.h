// The names of the program's files on both sides of the browser: the path
// the program loads, the file: URL the browser requests, the name the
// program's file-system hooks are asked for, and the MIME type it is served
// with.
#pragma once

#include <string>

namespace cdp {

// "file:\index.html", "file:///index.html", "C:\x\y.html" ->
// "file:///index.html", "file:///C:/x/y.html"
std::string fileUrl(const std::string& path);
// The hook name for a file: URL the page requests:
// "file:///img/a%20b.png?x" -> "file:\\img\a b.png".
std::string hookPath(const std::string& url);
// By the URL's extension; application/octet-stream when unknown.
std::string mimeType(const std::string& url);

}  // namespace cdp
