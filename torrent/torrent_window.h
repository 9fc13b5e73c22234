// The torrent window, opened from 程序 > 制作种子: collects a source, a save
// folder, trackers, a comment, a piece size and the source kind, makes the
// .torrent file and reports the outcome in a message box.
#pragma once

// Opens a fresh torrent window in dialog mode; returns when it has been closed.
void showTorrentWindow();
