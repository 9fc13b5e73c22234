// The main window: the page of the download engine fills its client area.
//
//   程序: 新建下载 | 制作种子 | 关联磁力链接和种子文件 | 取消磁力链接和种子文件关联 | 退出      帮助: 关于
#pragma once

#include "forms/form.h"

class MainWindow : public forms::Form {
 public:
  MainWindow();

 protected:
  std::vector<forms::Menu> menus() override;
  void onCreated() override;
  void onClosing() override;
  bool onMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
};
