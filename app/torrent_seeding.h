// Seeding what the torrent window has made (制作完成后开始做种): the program
// hands the .torrent to the page, which adds it to the download engine with
// the folder that holds the source, so that the engine checks the data there
// and seeds it.
#pragma once

#include <nlohmann/json.hpp>

#include "torrent/make_torrent.h"

// The seedTorrent event's data: {"torrent": the .torrent in base64, "dir": the
// source's parent folder}, and for a folder whose torrent carries another
// name than the folder's own (a name cut at its first "."), "indexOut": one
// "<index>=<folder>/<path>" per file, which puts each file back where it lies.
nlohmann::json seedTorrentEvent(const MadeTorrent& made);

// Sends the event to the page.
void seedMadeTorrent(const MadeTorrent& made);
