#include "torrent/torrent_window.h"

#include "forms/form.h"

void showTorrentWindow() {
  forms::Form window({.caption = gbk("制作种子文件"), .x = 50, .y = 50, .width = 432, .height = 335,
                      .style = WS_CAPTION | WS_SYSMENU});
  window.showModal();
}
