#include "app/main_window.h"

#include "app/startup.h"
#include "app/about_window.h"
#include "torrent/torrent_window.h"

namespace {
MainWindow* theMainWindow = nullptr;
}

MainWindow::MainWindow()
    : Form({.caption = "", .x = 50, .y = 50, .width = 833, .height = 546, .style = WS_OVERLAPPEDWINDOW}) {}

MainWindow* MainWindow::current() { return theMainWindow; }

std::vector<forms::Menu> MainWindow::menus() {
  return {
      {.text = gbk("程序"),
       .items = {{.text = gbk("新建下载"), .onSelect = nullptr},
                 {.text = gbk("制作种子"), .onSelect = [] { showTorrentWindow(); }},
                 {.text = gbk("退出"), .onSelect = [this] { destroy(); }}}},
      {.text = gbk("帮助"), .items = {{.text = gbk("关于"), .onSelect = [] { showAboutWindow(); }}}},
  };
}

void MainWindow::onCreated() {
  theMainWindow = this;
  onMainWindowCreated();
}

void MainWindow::onClosing() {
  onMainWindowClosing();
  theMainWindow = nullptr;
}
