// Message filters as the message loops consult them: in the order they were
// added, only for the program's own windows, with the window's dialog mode.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "forms/form.h"
#include "forms/message_filters.h"

namespace {

std::vector<std::string> asked;

bool firstFilter(const MSG& message, bool dialog) {
  asked.push_back(dialog ? "first (dialog)" : "first");
  return message.message == WM_USER + 1;
}

bool secondFilter(const MSG& message, bool dialog) {
  asked.push_back("second");
  return message.message == WM_USER + 2;
}

struct Case {
  UINT message;
  bool acted;
  std::vector<std::string> asked;
};

TEST(MessageFilters, AskedInOrderUntilOneActs) {
  forms::Form form({.caption = "filters"});
  ASSERT_TRUE(form.load());
  forms::addMessageFilter(firstFilter);
  forms::addMessageFilter(secondFilter);
  forms::addMessageFilter(firstFilter);  // once only

  const Case cases[] = {
      {WM_USER + 1, true, {"first"}},
      {WM_USER + 2, true, {"first", "second"}},
      {WM_USER + 3, false, {"first", "second"}},
  };
  for (const Case& c : cases) {
    asked.clear();
    MSG message = {.hwnd = form.handle(), .message = c.message};
    EXPECT_EQ(forms::Form::translateDialogMessage(message), c.acted) << c.message;
    EXPECT_EQ(asked, c.asked) << c.message;
  }

  // A window that is not the program's is none of the filters' business.
  asked.clear();
  MSG foreign = {.hwnd = GetDesktopWindow(), .message = WM_USER + 1};
  EXPECT_FALSE(forms::Form::translateDialogMessage(foreign));
  EXPECT_TRUE(asked.empty());

  forms::removeMessageFilter(firstFilter);
  forms::removeMessageFilter(firstFilter);  // gone already: nothing happens
  asked.clear();
  MSG message = {.hwnd = form.handle(), .message = WM_USER + 1};
  EXPECT_FALSE(forms::Form::translateDialogMessage(message));
  EXPECT_EQ(asked, (std::vector<std::string>{"second"}));
  forms::removeMessageFilter(secondFilter);
  form.destroy();
}

}  // namespace
