#include "forms/choosers.h"

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "forms/form.h"

namespace forms {

AnsiText chooseOpenFile(const AnsiText& filter) {
  // The dialog wants "description\0pattern\0\0".
  ByteArray wideFilter = toWide(filter);
  auto* units = reinterpret_cast<wchar_t*>(wideFilter.data());
  size_t count = wideFilter.size() / 2;
  for (size_t i = 0; i < count; ++i) {
    if (units[i] == L'|') units[i] = 0;
  }
  wideFilter.push_back(0);
  wideFilter.push_back(0);

  std::vector<wchar_t> path(32768, 0);
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = Form::activeProgramWindow();
  dialog.lpstrFilter = wideChars(wideFilter);
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&dialog)) return AnsiText();
  return toAnsi(path.data());
}

namespace {

// The folder browser's path box, as it stood when the user pressed OK. Some
// systems (Wine among them) return the folder selected in the tree and
// ignore a path typed into the box, so the browser keeps the typed text.
struct TypedPath {
  std::wstring text;
};

BOOL CALLBACK findPathBox(HWND child, LPARAM found) {
  wchar_t className[32] = {};
  GetClassNameW(child, className, 32);
  if (lstrcmpiW(className, L"Edit") != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}

LRESULT CALLBACK keepTypedPath(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR typed) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    HWND box = nullptr;
    EnumChildWindows(dialog, findPathBox, reinterpret_cast<LPARAM>(&box));
    if (box) {
      std::vector<wchar_t> text(static_cast<size_t>(GetWindowTextLengthW(box)) + 1, 0);
      GetWindowTextW(box, text.data(), static_cast<int>(text.size()));
      reinterpret_cast<TypedPath*>(typed)->text = text.data();
    }
  } else if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(dialog, keepTypedPath, id);
  }
  return DefSubclassProc(dialog, message, wParam, lParam);
}

int CALLBACK onBrowserEvent(HWND dialog, UINT message, LPARAM, LPARAM typed) {
  if (message == BFFM_INITIALIZED) SetWindowSubclass(dialog, keepTypedPath, 1, static_cast<DWORD_PTR>(typed));
  return 0;
}

// A typed path counts only when it names an existing folder by a full path
// (a drive or a share): the box also shows the selected folder's bare
// display name, which must not be read as a path.
std::wstring typedFolder(const std::wstring& typed) {
  bool drivePath = typed.size() >= 3 && typed[1] == L':' && (typed[2] == L'\\' || typed[2] == L'/');
  bool sharePath = typed.rfind(L"\\\\", 0) == 0;
  if (!drivePath && !sharePath) return std::wstring();
  std::vector<wchar_t> full(32768, 0);
  DWORD length = GetFullPathNameW(typed.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size()) return std::wstring();
  DWORD attributes = GetFileAttributesW(full.data());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::wstring();
  return full.data();
}

}  // namespace

AnsiText chooseFolder(const AnsiText& title) {
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ByteArray wideTitle = toWide(title);
  std::vector<wchar_t> displayName(MAX_PATH, 0);
  BROWSEINFOW browse = {};
  browse.hwndOwner = Form::activeProgramWindow();
  browse.pszDisplayName = displayName.data();
  browse.lpszTitle = wideChars(wideTitle);
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  TypedPath typed;
  browse.lpfn = onBrowserEvent;
  browse.lParam = reinterpret_cast<LPARAM>(&typed);
  AnsiText chosen;
  if (PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&browse)) {
    std::vector<wchar_t> path(32768, 0);
    if (SHGetPathFromIDListEx(item, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT)) {
      chosen = toAnsi(path.data());
    }
    std::wstring folder = typedFolder(typed.text);
    if (!folder.empty()) chosen = toAnsi(folder.c_str());
    CoTaskMemFree(item);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return chosen;
}

}  // namespace forms
