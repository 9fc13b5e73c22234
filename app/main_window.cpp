#include "app/main_window.h"

#include "app/about_window.h"
#include "app/engine_keeper.h"
#include "app/startup.h"
#include "app/torrent_seeding.h"
#include "desktop/associations.h"
#include "desktop/desktop.h"
#include "torrent/torrent_window.h"

MainWindow::MainWindow()
    : Form({.caption = "", .x = 50, .y = 50, .width = 833, .height = 546, .style = WS_OVERLAPPEDWINDOW}) {}

std::vector<forms::Menu> MainWindow::menus() {
  return {
      {.text = gbk("程序"),
       .items = {{.text = gbk("新建下载"), .onSelect = [] { desktop::openNewDownloadDialog(); }},
                 {.text = gbk("制作种子"), .onSelect = [] { showTorrentWindow({.seed = seedMadeTorrent}); }},
                 {.text = gbk("关联磁力链接和种子文件"), .onSelect = [] { desktop::offerAssociations(); }},
                 {.text = gbk("取消磁力链接和种子文件关联"), .onSelect = [] { desktop::offerAssociationRemoval(); }},
                 {.text = gbk("退出"), .onSelect = [this] { destroy(); }}}},
      {.text = gbk("帮助"), .items = {{.text = gbk("关于"), .onSelect = [] { showAboutWindow(); }}}},
  };
}

void MainWindow::onCreated() { onMainWindowCreated(*this); }

bool MainWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // Windows is ending the session: the process may be ended right after
  // WM_ENDSESSION without the window ever closing, so the engine saves its
  // session now. We never object to the end.
  if (message == WM_QUERYENDSESSION) {
    saveEngineSession();
    result = TRUE;
    return true;
  }
  if (message == WM_ENDSESSION) {
    if (wParam) saveEngineSession();
    result = 0;
    return true;
  }
  return desktop::handleMainWindowMessage(handle(), message, wParam, lParam, result);
}

void MainWindow::onClosing() { onMainWindowClosing(); }
