// magnet: links and .torrent files opened by this program, for this user
// only (HKCU\Software\Classes), written and removed on the user's request:
//
//   Software\Classes\magnet                         "" = "URL:磁力链接", "URL Protocol" = ""
//   Software\Classes\magnet\DefaultIcon             "" = "<exe>",0
//   Software\Classes\magnet\shell\open\command      "" = "<exe>" "%1"
//   Software\Classes\.torrent                       "" = "Larkspan.torrent"
//   Software\Classes\Larkspan.torrent               "" = "BitTorrent 种子文件"
//   Software\Classes\Larkspan.torrent\DefaultIcon   "" = "<exe>",0
//   Software\Classes\Larkspan.torrent\shell\open\command  "" = "<exe>" "%1"
//
// Every value written is noted, with what it held before, under
// HKCU\Software\Larkspan\Associations; removal puts back exactly those values
// that still hold what was written, deletes the keys it made once they are
// empty, and then the notes. The shell is told after each change.
#pragma once

#include <string>
#include <vector>

namespace desktop {

inline constexpr wchar_t kClassesKey[] = L"Software\\Classes";
inline constexpr wchar_t kNotesKey[] = L"Software\\Larkspan\\Associations";

// "<exe>" "%1": quoted, so a folder with blanks or Chinese stays one word.
std::wstring openCommand(const std::wstring& exe);
// The program that opens magnet links and .torrent files now for this user
// (HKCU before HKLM), one text each that is not `exe`'s command.
std::vector<std::wstring> otherHandlers(const std::wstring& exe);
bool registerAssociations(const std::wstring& exe);
// False when there was nothing of ours to remove.
bool removeAssociations();
// The program's own path.
std::wstring programPath();

// The menu's items: ask where needed, do it, say what happened.
void offerAssociations();
void offerAssociationRemoval();

}  // namespace desktop
