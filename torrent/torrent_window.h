// Placeholder until the torrent window lands; replaced by its own work.
#pragma once
void showTorrentWindow();
