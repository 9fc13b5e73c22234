// capturePage: the whole page as a BMP file, the view's size and the body's
// overflow given back afterwards, and content sizes that cannot be held.
#include <cstring>

#include "tests/view_operations/operations_fixture.h"

namespace {

const std::string kHidden = hexNarrow("document.body.style.overflow='hidden'");
const std::string kVisible = hexNarrow("document.body.style.overflow='visible'");

uint32_t read32(const ByteArray& file, size_t at) {
  uint32_t value = 0;
  memcpy(&value, file.data() + at, sizeof value);
  return value;
}
uint16_t read16(const ByteArray& file, size_t at) {
  uint16_t value = 0;
  memcpy(&value, file.data() + at, sizeof value);
  return value;
}

class CaptureTest : public OperationsTest {
 protected:
  void SetUp() override {
    OperationsTest::SetUp();
    wkeResize(handle, 800, 600);
    engine.clearCalls();
  }
  void TearDown() override {
    engine.clearResult("wkeGetContentWidth");
    engine.clearResult("wkeGetContentHeight");
    OperationsTest::TearDown();
  }
  void setContent(int width, int height) const {
    engine.setResult("wkeGetContentWidth", width);
    engine.setResult("wkeGetContentHeight", height);
  }
  // The view's own size as the engine holds it.
  std::pair<int, int> viewSize() const { return {wkeGetWidth(handle), wkeGetHeight(handle)}; }
};

TEST_F(CaptureTest, WholeContentAsATopDownBmpAndTheViewGivenBack) {
  setContent(1200, 3000);
  const ByteArray file = view.capturePage();
  const size_t pixelBytes = 1200u * 3000u * 4u;
  ASSERT_EQ(file.size(), 54u + pixelBytes);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(read32(file, 2), 54u + pixelBytes);
  EXPECT_EQ(read32(file, 6), 0u);  // both reserved words
  EXPECT_EQ(read32(file, 10), 54u);
  EXPECT_EQ(read32(file, 14), 40u);
  EXPECT_EQ(static_cast<int32_t>(read32(file, 18)), 1200);
  EXPECT_EQ(static_cast<int32_t>(read32(file, 22)), -3000);
  EXPECT_EQ(read16(file, 26), 1);
  EXPECT_EQ(read16(file, 28), 32);
  EXPECT_EQ(read32(file, 30), 0u);
  EXPECT_EQ(read32(file, 34), pixelBytes);
  EXPECT_EQ(read32(file, 38), 3780u);
  EXPECT_EQ(read32(file, 42), 3780u);
  EXPECT_EQ(read32(file, 46), 0u);
  EXPECT_EQ(read32(file, 50), 0u);
  // The stand-in paints pixel (x, y) as y << 16 | x.
  EXPECT_EQ(read32(file, 54), 0u);
  EXPECT_EQ(read32(file, 54 + 4 * 1199), 1199u);
  EXPECT_EQ(read32(file, 54 + (2999u * 1200u + 1199u) * 4), 2999u << 16 | 1199u);

  const std::vector<std::string> order = {"wkeRunJS",    "wkeGetContentWidth", "wkeGetContentHeight",
                                          "wkeGetWidth", "wkeGetHeight",       "wkeResize",
                                          "wkePaint",    "wkeResize",          "wkeRunJS"};
  EXPECT_EQ(engine.names({"wkeGetUserKeyValue"}), order);
  const std::vector<StandInCall> scripts = engine.callsOf("wkeRunJS");
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[0].text, kHidden);
  EXPECT_EQ(scripts[1].text, kVisible);
  const std::vector<StandInCall> resizes = engine.callsOf("wkeResize");
  ASSERT_EQ(resizes.size(), 2u);
  EXPECT_EQ(resizes[0].words, (std::vector<intptr_t>{handle, 1200, 3000}));
  EXPECT_EQ(resizes[1].words, (std::vector<intptr_t>{handle, 800, 600}));
  const StandInCall paint = onlyCall("wkePaint");
  EXPECT_EQ(paint.text, "1200x3000");  // painted at the content size
  EXPECT_EQ(paint.words[2], 0);        // pitch
  EXPECT_EQ(viewSize(), std::make_pair(800, 600));
}

TEST_F(CaptureTest, WithoutAViewNothingHappens) {
  BrowserView empty;
  EXPECT_TRUE(empty.capturePage().empty());
  EXPECT_TRUE(engine.calls().empty());
}

// Content sizes whose picture would not fit (or that are no size at all) give
// no picture; the view is not resized and its overflow is made visible again.
TEST_F(CaptureTest, ContentThatCannotBeHeldGivesAnEmptyResultAndRestoresTheView) {
  const std::pair<int, int> sizes[] = {
      {0, 600},        {800, 0}, {-1, 600},
      {800, -5},       {-2, -2}, {65536, 65536},  // 2^34 bytes: a wrapped 32-bit product would be 0
      {32768, 16384},                             // 2^31 bytes: more than a BMP's 32-bit sizes hold
      {0x7FFFFFFF, 2},                            // the product overflows 32 bits
  };
  for (const auto& [width, height] : sizes) {
    engine.clearCalls();
    setContent(width, height);
    EXPECT_TRUE(view.capturePage().empty()) << width << " x " << height;
    EXPECT_TRUE(engine.callsOf("wkePaint").empty()) << width << " x " << height;
    EXPECT_TRUE(engine.callsOf("wkeResize").empty()) << width << " x " << height;
    const std::vector<StandInCall> scripts = engine.callsOf("wkeRunJS");
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts.back().text, kVisible);
    EXPECT_EQ(viewSize(), std::make_pair(800, 600));
  }
}

TEST_F(CaptureTest, ASmallPageFitsExactly) {
  setContent(1, 1);
  const ByteArray file = view.capturePage();
  ASSERT_EQ(file.size(), 58u);
  EXPECT_EQ(read32(file, 2), 58u);
  EXPECT_EQ(static_cast<int32_t>(read32(file, 22)), -1);
  EXPECT_EQ(viewSize(), std::make_pair(800, 600));
}

}  // namespace
