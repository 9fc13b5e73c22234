// Input-method placement: at the start of a composition the candidate and
// composition windows are put at the caret's bottom-left corner, keeping
// the caret rectangle clear, and the message still goes on.
#include "tests/host_window/host_fixture.h"

#include <imm.h>

namespace {

using InputMethodTest = HostWindowTest;

TEST_F(InputMethodTest, CompositionStartPlacesBothWindowsFromTheCaret) {
  struct Caret {
    int x, y, width, height;
  };
  // A second composition is placed afresh from the caret of its own start.
  for (Caret caret : {Caret{30, 40, 2, 18}, Caret{-4, 250, 1, 22}}) {
    SCOPED_TRACE(caret.x);
    setCaret(caret.x, caret.y, caret.width, caret.height);
    reset();
    answerProbesFromPrevious() = true;
    EXPECT_EQ(SendMessageW(window, WM_IME_STARTCOMPOSITION, 0, 0), kPreviousAnswer);
    EXPECT_TRUE(previousSaw(WM_IME_STARTCOMPOSITION));
    auto calls = engineCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].function, "wkeGetCaretRect");
    EXPECT_EQ(calls[0].words, (std::vector<intptr_t>{handle}));

    HIMC context = ImmGetContext(window);
    ASSERT_NE(context, nullptr);
    CANDIDATEFORM candidate = {};
    ASSERT_TRUE(ImmGetCandidateWindow(context, 0, &candidate));
    COMPOSITIONFORM composition = {};
    ASSERT_TRUE(ImmGetCompositionWindow(context, &composition));
    ImmReleaseContext(window, context);

    const RECT keepClear = {caret.x, caret.y, caret.x + caret.width, caret.y + caret.height};
    EXPECT_EQ(candidate.dwIndex, 0u);
    EXPECT_EQ(candidate.dwStyle, static_cast<DWORD>(CFS_EXCLUDE));
    EXPECT_EQ(candidate.ptCurrentPos.x, caret.x);
    EXPECT_EQ(candidate.ptCurrentPos.y, caret.y + caret.height);
    EXPECT_TRUE(EqualRect(&candidate.rcArea, &keepClear));
    EXPECT_EQ(composition.dwStyle, static_cast<DWORD>(CFS_EXCLUDE));
    EXPECT_EQ(composition.ptCurrentPos.x, caret.x);
    EXPECT_EQ(composition.ptCurrentPos.y, caret.y + caret.height);
    EXPECT_TRUE(EqualRect(&composition.rcArea, &keepClear));
  }
}

TEST_F(InputMethodTest, OtherInputMethodMessagesOnlyPassOn) {
  answerProbesFromPrevious() = true;
  EXPECT_EQ(SendMessageW(window, WM_IME_COMPOSITION, 0x4E2D, GCS_RESULTSTR), kPreviousAnswer);
  EXPECT_TRUE(engineCalls().empty());
}

}  // namespace
