// Names of the per-view engine user keys (one word each, 0 meaning none) and
// of the host window's property. Everything a view owns besides its handle
// lives under these keys.
#pragma once

namespace view_keys {

constexpr char kHostWindow[] = "qvhWnd";
constexpr char kPreviousProcedure[] = "qvOldPorc";
constexpr char kResizable[] = "qvIsZoom";
constexpr char kMaxRect[] = "qvMaxRect";
constexpr char kPaintUpdate[] = "qvOnPaintUpdate";

}  // namespace view_keys

// The host window's property that holds the address of its BrowserView.
constexpr wchar_t kViewProperty[] = L"wkeEThis";
