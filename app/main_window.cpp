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
      {.text = "程序",
       .items = {{.text = "新建下载", .onSelect = nullptr},
                 {.text = "制作种子", .onSelect = [] { showTorrentWindow(); }},
                 {.text = "退出", .onSelect = [this] { destroy(); }}}},
      {.text = "帮助", .items = {{.text = "关于", .onSelect = [] { showAboutWindow(); }}}},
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
