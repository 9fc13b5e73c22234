// The torrent window, opened from 程序 > 制作种子: collects a source, a save
// folder, trackers, a comment, a piece size and the source kind, makes the
// .torrent file on a thread of its own while it shows the progress, and
// reports the outcome in a message box.
#pragma once

#include <functional>

#include "torrent/make_torrent.h"

struct TorrentWindowHooks {
  // Called on the window's thread after a make with 制作完成后开始做种
  // checked: the torrent that was written, to be seeded from `made.source`.
  std::function<void(const MadeTorrent& made)> seed;
};

// Opens a fresh torrent window in dialog mode; returns when it has been closed.
void showTorrentWindow(const TorrentWindowHooks& hooks = {});
