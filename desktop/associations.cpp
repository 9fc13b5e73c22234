/*
 * Writes and removes the current user's magnet and .torrent associations under HKCU
 * Software\Classes, noting each change under kNotesKey. registerAssociations notes every key it
 * must create as "+path". It notes every value it writes as "key|name", with whether the value
 * existed and its old text. removeAssociations restores only values that still hold the written
 * text, then deletes the empty created keys deepest first, and finally the notes. otherHandlers
 * finds a different current opener for offerAssociations to show before asking.
 */
#include "desktop/associations.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>

#include "desktop/ask_user.h"

namespace desktop {
namespace {

struct Value {
  std::wstring key;   // under Software\Classes
  std::wstring name;  // "" for the key's default value
  std::wstring data;
};

// The empty "URL Protocol" value is what marks magnet as a URL scheme for the shell.
std::vector<Value> valuesFor(const std::wstring& exe) {
  const std::wstring icon = L"\"" + exe + L"\",0";
  const std::wstring command = openCommand(exe);
  return {
      {L"magnet", L"", fromUtf8("URL:磁力链接")},
      {L"magnet", L"URL Protocol", L""},
      {L"magnet\\DefaultIcon", L"", icon},
      {L"magnet\\shell\\open\\command", L"", command},
      {L".torrent", L"", L"Larkspan.torrent"},
      {L"Larkspan.torrent", L"", fromUtf8("BitTorrent 种子文件")},
      {L"Larkspan.torrent\\DefaultIcon", L"", icon},
      {L"Larkspan.torrent\\shell\\open\\command", L"", command},
  };
}

std::wstring classesPath(const std::wstring& key) { return std::wstring(kClassesKey) + L"\\" + key; }

// A text value, or false when there is none (or it is not text).
bool readText(HKEY root, const std::wstring& key, const std::wstring& name, std::wstring& text) {
  text.clear();
  DWORD type = 0, size = 0;
  // Queried twice: first with no buffer, to learn the size in bytes, then into a buffer of that
  // size. If the value grows in between, the second call fails and so does readText.
  if (RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type,
                   nullptr, &size) != ERROR_SUCCESS)
    return false;
  std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
  if (RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type,
                   buffer.data(), &size) != ERROR_SUCCESS)
    return false;
  // Cuts at the first null. For example, a 10-byte size gives a 6-unit buffer, trimmed to 4
  // characters.
  buffer.resize(wcsnlen(buffer.c_str(), buffer.size()));
  text = buffer;
  return true;
}

// The size in bytes includes the terminating null.
bool writeText(HKEY key, const std::wstring& name, const std::wstring& text) {
  return RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// Any failure to open, not only a missing key, counts as absent.
bool keyExists(const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// A note: REG_MULTI_SZ of [existed "0"/"1", previous text, written text].
bool writeNote(HKEY notes, const std::wstring& name, bool existed, const std::wstring& previous,
               const std::wstring& written) {
  // Three null-separated parts plus the closing double null. For example, existed, "x" and "y"
  // give 1\0x\0y\0\0, which is 7 units.
  std::wstring data = std::wstring(existed ? L"1" : L"0") + L'\0' + previous + L'\0' + written + L'\0' + L'\0';
  return RegSetValueExW(notes, name.c_str(), 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                        static_cast<DWORD>(data.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
}

std::vector<std::wstring> readMulti(HKEY notes, const std::wstring& name) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(notes, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_MULTI_SZ)
    return {};
  // Two spare null units keep every find below inside the buffer. Data without three terminated
  // parts gives an empty vector, which callers treat as no note.
  std::wstring buffer(size / sizeof(wchar_t) + 2, L'\0');
  if (RegQueryValueExW(notes, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
      ERROR_SUCCESS)
    return {};
  // The exact layout: three texts, any of them empty.
  std::vector<std::wstring> parts;
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    size_t end = buffer.find(L'\0', at);
    if (end == std::wstring::npos) return {};
    parts.push_back(buffer.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

// The command that opens `key` for this user, HKCU's classes before HKLM's.
bool handlerCommand(const std::wstring& classKey, std::wstring& command) {
  const std::wstring path = classesPath(classKey + L"\\shell\\open\\command");
  // HKCU comes first because its Classes entries override HKLM's in the merged view; the || stops
  // at the first key that has a text.
  return readText(HKEY_CURRENT_USER, path, L"", command) || readText(HKEY_LOCAL_MACHINE, path, L"", command);
}

void tellShell() { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }

// Deepest first, so a key's own subkeys (if they are ours) go before it.
std::vector<std::wstring> keysDeepestFirst(std::vector<std::wstring> keys) {
  // Sorts by backslash count, so magnet\shell\open (2) comes before magnet\shell (1) and magnet
  // (0). Equal depths are never nested, so their order does not matter.
  std::sort(keys.begin(), keys.end(), [](const std::wstring& a, const std::wstring& b) {
    return std::count(a.begin(), a.end(), L'\\') > std::count(b.begin(), b.end(), L'\\');
  });
  return keys;
}

}  // namespace

std::wstring openCommand(const std::wstring& exe) { return L"\"" + exe + L"\" \"%1\""; }

std::wstring programPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // When the path does not fit, GetModuleFileNameW truncates it and returns the buffer size, so
    // the buffer is doubled: 260, 520, 1040 and so on. A failure returns 0, giving an empty path.
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::vector<std::wstring> otherHandlers(const std::wstring& exe) {
  std::vector<std::wstring> others;
  const std::wstring ours = openCommand(exe);
  std::wstring command;
  if (handlerCommand(L"magnet", command) && command != ours) others.push_back(command);
  std::wstring progId;
  // The .torrent default value names a ProgID, whose open command is the handler. The find keeps a
  // program that handles both magnet and .torrent to one entry.
  if ((readText(HKEY_CURRENT_USER, classesPath(L".torrent"), L"", progId) ||
       readText(HKEY_LOCAL_MACHINE, classesPath(L".torrent"), L"", progId)) &&
      !progId.empty() && handlerCommand(progId, command) && command != ours &&
      std::find(others.begin(), others.end(), command) == others.end())
    others.push_back(command);
  return others;
}

bool registerAssociations(const std::wstring& exe) {
  HKEY notes = nullptr;
  // Without the notes key nothing is written at all.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kNotesKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &notes, nullptr) !=
      ERROR_SUCCESS)
    return false;
  bool ok = true;
  for (const Value& value : valuesFor(exe)) {
    const std::wstring path = classesPath(value.key);
    // Keys that did not exist are noted as ours to delete again.
    if (!keyExists(path)) {
      std::wstring parent = value.key;
      std::vector<std::wstring> made;
      // Walks up to the first existing ancestor. On a clean profile, magnet\shell\open\command
      // notes the command, open, shell and magnet keys.
      while (!parent.empty() && !keyExists(classesPath(parent))) {
        made.push_back(parent);
        size_t slash = parent.find_last_of(L'\\');
        parent = slash == std::wstring::npos ? std::wstring() : parent.substr(0, slash);
      }
      for (const std::wstring& key : made) {
        const std::wstring noteName = L"+" + key;
        // The written size is one wchar_t, so a made key is an empty REG_SZ. Since ok is and-ed, a
        // failure does not stop the other writes.
        ok = RegSetValueExW(notes, noteName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(wchar_t)) ==
                 ERROR_SUCCESS &&
             ok;
      }
    }
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
      ok = false;
      continue;
    }
    std::wstring previous;
    // existed is false when the value is missing or is not text.
    const bool existed = readText(HKEY_CURRENT_USER, path, value.name, previous);
    const std::wstring noteName = value.key + L"|" + value.name;
    // A value noted at an earlier registration keeps its first note: that
    // one knows what was there before Larkspan.
    std::vector<std::wstring> earlier = readMulti(notes, noteName);
    if (earlier.empty())
      ok = writeNote(notes, noteName, existed, previous, value.data) && ok;
    else
      ok = writeNote(notes, noteName, earlier[0] == L"1", earlier[1], value.data) && ok;
    // The note goes in before the value. Its third part is always the latest write, which removal
    // compares against.
    ok = writeText(key, value.name, value.data) && ok;
    RegCloseKey(key);
  }
  RegCloseKey(notes);
  tellShell();
  return ok;
}

bool removeAssociations() {
  HKEY notes = nullptr;
  // A missing notes key is the only case that returns false; later failures are passed over.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kNotesKey, 0, KEY_ALL_ACCESS, &notes) != ERROR_SUCCESS) return false;
  std::vector<std::wstring> names;
  // Collects every name before acting on any. Enumeration stops at the first index that fails,
  // including a name over 512 units.
  for (DWORD index = 0;; ++index) {
    wchar_t name[512];
    DWORD length = 512;
    if (RegEnumValueW(notes, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  std::vector<std::wstring> madeKeys;
  for (const std::wstring& name : names) {
    if (!name.empty() && name[0] == L'+') {
      madeKeys.push_back(name.substr(1));
      continue;
    }
    const size_t bar = name.find(L'|');
    const std::vector<std::wstring> note = readMulti(notes, name);
    if (bar == std::wstring::npos || note.size() != 3) continue;
    const std::wstring path = classesPath(name.substr(0, bar));
    const std::wstring valueName = name.substr(bar + 1);
    std::wstring now;
    // Changed by someone else since: theirs now, left alone.
    if (!readText(HKEY_CURRENT_USER, path, valueName, now) || now != note[2]) continue;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) continue;
    // "1" puts the old text back; "0" means the value was new, so it is deleted.
    if (note[0] == L"1")
      writeText(key, valueName, note[1]);
    else
      RegDeleteValueW(key, valueName.c_str());
    RegCloseKey(key);
  }
  // This runs after all values are restored, so a key emptied only by deleting our values goes
  // too.
  for (const std::wstring& key : keysDeepestFirst(madeKeys)) {
    // Only an empty key goes: whatever another program put in it stays.
    HKEY open = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, classesPath(key).c_str(), 0, KEY_READ, &open) != ERROR_SUCCESS) continue;
    DWORD subkeys = 0, values = 0;
    RegQueryInfoKeyW(open, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(open);
    if (subkeys == 0 && values == 0) RegDeleteKeyW(HKEY_CURRENT_USER, classesPath(key).c_str());
  }
  RegCloseKey(notes);
  // The notes go whatever could be restored, so a second removal returns false.
  RegDeleteKeyW(HKEY_CURRENT_USER, kNotesKey);
  RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Larkspan");  // only when nothing else of ours is left in it
  tellShell();
  return true;
}

void offerAssociations() {
  const std::wstring exe = programPath();
  const std::vector<std::wstring> others = otherHandlers(exe);
  // Asks only when another handler is set, with No as the default button. If there is none, or the
  // user says yes, the associations are written at once.
  if (!others.empty()) {
    std::wstring question = fromUtf8("磁力链接或种子文件现在由其他程序打开：\n\n");
    for (const std::wstring& other : others) question += other + L"\n";
    question += fromUtf8("\n要改为由 Larkspan 打开吗？以后可以用“程序 > 取消磁力链接和种子文件关联”改回。");
    if (askUser(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
  }
  if (registerAssociations(exe))
    askUser(fromUtf8("已设置：当前用户的磁力链接和种子文件将由 Larkspan 打开。"), MB_OK | MB_ICONINFORMATION);
  else
    askUser(fromUtf8("没能写入全部关联设置。"), MB_OK | MB_ICONWARNING);
}

void offerAssociationRemoval() {
  if (removeAssociations())
    askUser(fromUtf8("已取消 Larkspan 设置的磁力链接和种子文件关联。"), MB_OK | MB_ICONINFORMATION);
  else
    askUser(fromUtf8("Larkspan 没有设置过文件关联。"), MB_OK | MB_ICONINFORMATION);
}

}  // namespace desktop
