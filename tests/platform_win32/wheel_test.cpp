// The mouse wheel over a viewport steps its bars as their arrows do: three arrow steps a
// notch, each with the bar's change notification; Shift or a sideways tilt steps the
// horizontal bar; turns of less than a notch add up.

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/form.h"
#include "platform/picture_box.h"
#include "platform/scroll_bar.h"
#include "platform/win32/win32_access.h"

using tolvarn::platform::Form;
using tolvarn::platform::Orientation;
using tolvarn::platform::PictureBox;
using tolvarn::platform::ScrollBar;
using tolvarn::platform::win32::WindowOf;

namespace {

TEST(Win32Wheel, NotchesStepTheBarsAsTheirArrowsDo) {
  Form form("wheel", 11415, 7935);
  ScrollBar vs(form, Orientation::Vertical);
  ScrollBar hs(form, Orientation::Horizontal);
  PictureBox view(form, PictureBox::Kind::Viewport);
  vs.setWidth(255);
  vs.setHeight(7455);
  hs.setWidth(11175);
  hs.setHeight(255);
  vs.setMax(3000);
  hs.setMax(3000);
  int vChanges = 0;
  int hChanges = 0;
  vs.onChange([&] { ++vChanges; });
  hs.onChange([&] { ++hChanges; });
  view.scrollWithWheel(hs, vs);

  // One arrow step, as the bar's own arrow makes it.
  SendMessageW(GetParent(WindowOf(vs)), WM_VSCROLL, SB_LINEDOWN,
               reinterpret_cast<LPARAM>(WindowOf(vs)));
  const int arrow = vs.value();
  ASSERT_GT(arrow, 0);
  vs.setValue(0);
  vChanges = 0;

  const auto wheel = [&](UINT message, int delta, WPARAM keys) {
    SendMessageW(WindowOf(view), message, MAKEWPARAM(keys, static_cast<WORD>(delta)), 0);
  };
  wheel(WM_MOUSEWHEEL, -WHEEL_DELTA, 0);  // toward the user: down
  EXPECT_EQ(vs.value(), 3 * arrow);
  EXPECT_EQ(vChanges, 3);
  wheel(WM_MOUSEWHEEL, WHEEL_DELTA / 2, 0);
  EXPECT_EQ(vs.value(), 3 * arrow);
  wheel(WM_MOUSEWHEEL, WHEEL_DELTA / 2, 0);
  EXPECT_EQ(vs.value(), 0);
  EXPECT_EQ(vChanges, 6);

  wheel(WM_MOUSEWHEEL, -WHEEL_DELTA, MK_SHIFT);
  EXPECT_EQ(hs.value(), 3 * arrow);
  wheel(WM_MOUSEHWHEEL, WHEEL_DELTA, 0);  // tilted right
  EXPECT_EQ(hs.value(), 6 * arrow);
  EXPECT_EQ(hChanges, 6);
  EXPECT_EQ(vs.value(), 0);
}

}  // namespace
