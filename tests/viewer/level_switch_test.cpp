// Level switches reuse the memory of the picture they release: the new picture must show
// its own pixels wherever it covers the viewport, never the previous level's, and the rest
// of the canvas keeps what it showed before.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/platform_any/driver.h"
#include "tests/viewer/map_folder.h"
#include "viewer/main_window.h"

namespace {

using tolvarn::viewer::frmMain;
using namespace tolvarn::testing;

// Pictures of different sizes, larger and smaller than the viewport in each direction.
const std::vector<MapPattern> kMaps = {{1200, 1400, 0x100000}, {300, 200, 0x200000},
                                       {900, 300, 0x300000},   {200, 700, 0x400000},
                                       {1024, 1024, 0x500000}, {50, 50, 0x600000}};

// What the canvas must show: each picture drawn at the corner over what was there.
class CanvasModel {
 public:
  CanvasModel(int width, int height)
      : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}

  void draw(const MapPattern& map) {
    for (int y = 0; y < std::min(height_, map.height); ++y) {
      for (int x = 0; x < std::min(width_, map.width); ++x) {
        pixels_[static_cast<std::size_t>(y) * width_ + x] = map.pixel(x, y);
      }
    }
  }

  // The first canvas pixel that differs from the model; empty when none does.
  std::string firstDifference(const tolvarn::platform::PictureBox& viewport) const {
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const std::uint32_t want = pixels_[static_cast<std::size_t>(y) * width_ + x];
        const std::uint32_t got = viewport.canvasPixel(x, y);
        if (got != want) {
          char text[96];
          std::snprintf(text, sizeof(text), "canvas pixel (%d, %d) is %06X, not %06X", x, y,
                        static_cast<unsigned>(got), static_cast<unsigned>(want));
          return text;
        }
      }
    }
    return {};
  }

 private:
  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;
};

TEST(LevelSwitch, ShowsOnlyTheNewPictureInTheReusedMemory) {
  const MapDirectory folder("", kMaps);
  ASSERT_TRUE(folder.ok());
  frmMain form;
  form.Form_Load();
  CanvasModel model(form.Picture1.innerWidth(), form.Picture1.innerHeight());
  model.draw(kMaps[0]);
  EXPECT_EQ(model.firstDifference(form.Picture1), "");
  const void* memory = PixelMemoryOf(form.stor.picture());

  for (const int level : {1, 0, 2, 3, 0, 5, 4, 1, 1, 0, 3}) {
    SCOPED_TRACE("after level " + std::to_string(level));
    ClickMenuItem(form, form.level, static_cast<std::int16_t>(level));
    model.draw(kMaps[static_cast<std::size_t>(level)]);
    EXPECT_EQ(model.firstDifference(form.Picture1), "");
    // Level 0's picture is the largest, so every later one fits in its memory.
    EXPECT_EQ(PixelMemoryOf(form.stor.picture()), memory) << "the released memory was not reused";
  }
}

}  // namespace
