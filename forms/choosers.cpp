#include "forms/choosers.h"

#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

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

AnsiText chooseFolder(const AnsiText& title) {
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ByteArray wideTitle = toWide(title);
  std::vector<wchar_t> displayName(MAX_PATH, 0);
  BROWSEINFOW browse = {};
  browse.hwndOwner = Form::activeProgramWindow();
  browse.pszDisplayName = displayName.data();
  browse.lpszTitle = wideChars(wideTitle);
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  AnsiText chosen;
  if (PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&browse)) {
    std::vector<wchar_t> path(32768, 0);
    if (SHGetPathFromIDListEx(item, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT)) {
      chosen = toAnsi(path.data());
    }
    CoTaskMemFree(item);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return chosen;
}

}  // namespace forms
