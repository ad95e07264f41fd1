// The form and its simple controls on every backend: geometry in twips on the real native
// controls, the outer size, the load and size notifications (minimise, restore and
// maximise included), the Tab key's order, the label's caption and the menus' clicks and
// check marks.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/fatal_error.h"
#include "platform/form.h"
#include "platform/label.h"
#include "platform/menu.h"
#include "platform/picture_box.h"
#include "platform/scroll_bar.h"
#include "tests/platform_any/driver.h"

namespace {

using tolvarn::ErrorKind;
using tolvarn::FatalError;
using tolvarn::platform::Form;
using tolvarn::platform::Label;
using tolvarn::platform::Menu;
using tolvarn::platform::MenuItemArray;
using tolvarn::platform::Orientation;
using tolvarn::platform::PictureBox;
using tolvarn::platform::ScrollBar;
using namespace tolvarn::testing;

// Drives forms, bars, labels, boxes and menus through their public calls and holds what the
// classes read back against what the driver's helpers find on the native side. Helpers such as
// ShowAndActivate, ResizeClient, PressTab and ClickMenuItem act as the user or window system
// would. Handlers are attached before the form is shown and record into a vector, which the test
// then checks for content and order. Each test builds its own form, so no state passes from one
// test to another. One pixel is 15 twips throughout, which is why pixel counts are multiplied by
// 15 before they are compared with a class's own readings.
constexpr float kClientWidth = 11415.0f;  // 761 pixels
constexpr float kClientHeight = 7935.0f;  // 529 pixels
// The literal is split before the "e" because a hex escape takes every hex digit that follows:
// joined, \x9Fe would be read as one escape too large for a char. The caption mixes UTF-8 letters
// with a bare ampersand, and both must read back unchanged.
constexpr char kCaption[] =
    "Tolvarn teleport location tool (Gr\xC3\xBC\xC3\x9F"
    "e & more)";

// Positions and lengths round alike, to the nearest pixel with halves away from zero, but a length
// then stops at 0. For example 22.5 / 15 is 1.5 and gives 2, while -10 / 15 is about -0.67 and
// gives position -1 but length 0.
TEST(Control, TwipsRoundToWholePixelsOfTheNativeControl) {
  struct Case {
    float written;
    int length;    // in pixels, as a width or height
    int position;  // in pixels, as a left or top
  };
  const Case cases[] = {
      {0.0f, 0, 0},         {7.4f, 0, 0},          // under half a pixel
      {7.5f, 1, 1},                                // half a pixel rounds up
      {22.5f, 2, 2},                               // one and a half
      {22.4f, 1, 1},                               // just under one and a half
      {255.0f, 17, 17},                            // a bar's thickness
      {7440.5f, 496, 496},                         // a fraction of a pixel over a layout step
      {7455.0f, 497, 497},                         // the design's height
      {7790.3f, 519, 519},  {11175.0f, 745, 745},  // the design's width
      {11620.0f, 775, 775}, {-7.5f, 0, -1},        // a negative half rounds away from zero
      {-10.0f, 0, -1},      {-380.0f, 0, -25},     // a negative length becomes 0
  };
  Form form("Twips", kClientWidth, kClientHeight);
  ScrollBar bar(form, Orientation::Horizontal);
  Label label(form);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    // Both controls are driven through the base class pointer, so one body covers a bar and a
    // label.
    for (tolvarn::platform::Control* control :
         std::vector<tolvarn::platform::Control*>{&bar, &label}) {
      control->setWidth(c.written);
      control->setHeight(c.written);
      control->setLeft(c.written);
      control->setTop(c.written);
      // The rounding must reach the native control, so the place is measured there before the
      // class's own readings are checked.
      const PixelRect place = PlaceOf(*control);
      EXPECT_EQ(place.width, c.length);
      EXPECT_EQ(place.height, c.length);
      EXPECT_EQ(place.left, c.position);
      EXPECT_EQ(place.top, c.position);
      // Reading back gives the rounded pixel in twips, not the number written: a width written as
      // 7.5 reads as 15, and one written as 7.4 reads as 0.
      EXPECT_EQ(control->width(), static_cast<float>(c.length) * 15.0f);
      EXPECT_EQ(control->height(), static_cast<float>(c.length) * 15.0f);
      EXPECT_EQ(control->left(), static_cast<float>(c.position) * 15.0f);
      EXPECT_EQ(control->top(), static_cast<float>(c.position) * 15.0f);
    }
  }
}

// move() has to be equivalent to setting left, top, width and height one by one. No expected
// pixels are listed: the control written property by property is the reference, so a far-out or
// NaN value may end up anywhere as long as both ways agree.
TEST(Control, MoveLeavesWhatTheFourWritesLeave) {
  struct Case {
    float left, top, width, height;  // twips
  };
  const Case cases[] = {
      {960.0f, 6000.0f, 135.0f, 135.0f},  // the holder's place in the design
      {11160.0f, 0.0f, 255.0f, 7455.0f},  // the vertical bar's
      {-7.5f, 22.4f, -10.0f, 7440.5f},    // halves, a negative length
      {0.0f, 0.0f, 0.0f, 0.0f},           // back to the corner, no size
      {1e6f, -1e6f, 2e5f, 7.4f},          // far out either way
      {std::numeric_limits<float>::quiet_NaN(), 15.0f, 30.0f, 45.0f},
  };
  Form form("Move", kClientWidth, kClientHeight);
  // Each kind of control comes twice, one copy for move() and one for the four setters. The copies
  // live through all the cases, so each case starts from the place the previous one left, and a
  // write that is wrongly skipped shows up as a difference.
  ScrollBar movedBar(form, Orientation::Horizontal);
  ScrollBar writtenBar(form, Orientation::Horizontal);
  PictureBox movedBox(form, PictureBox::Kind::Viewport);
  PictureBox writtenBox(form, PictureBox::Kind::Viewport);
  Label movedLabel(form);
  Label writtenLabel(form);
  const std::pair<tolvarn::platform::Control*, tolvarn::platform::Control*> pairs[] = {
      {&movedBar, &writtenBar}, {&movedBox, &writtenBox}, {&movedLabel, &writtenLabel}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.left << ", " << c.top << ", " << c.width << ", " << c.height);
    for (const auto& [moved, written] : pairs) {
      moved->move(c.left, c.top, c.width, c.height);
      written->setLeft(c.left);
      written->setTop(c.top);
      written->setWidth(c.width);
      written->setHeight(c.height);
      const PixelRect got = PlaceOf(*moved);
      const PixelRect want = PlaceOf(*written);
      EXPECT_EQ(got.left, want.left);
      EXPECT_EQ(got.top, want.top);
      EXPECT_EQ(got.width, want.width);
      EXPECT_EQ(got.height, want.height);
      // The comparison is by ==, and NaN never equals itself, so the last case also requires that
      // neither control reads back a NaN.
      EXPECT_EQ(moved->left(), written->left());
      EXPECT_EQ(moved->top(), written->top());
      EXPECT_EQ(moved->width(), written->width());
      EXPECT_EQ(moved->height(), written->height());
    }
  }
}

// Width and height of a form are computed from the client area plus a fixed allowance. The literal
// figures pin that allowance: 11540 - 11415 leaves 125 twips across, and 8635 - 7935 leaves 700
// down.
TEST(Form, OuterSizeIsTheClientAreaPlusTheAllowance) {
  Form form(kCaption, kClientWidth, kClientHeight);
  // The menus are there so that the form is shown with them in place; the client area must still
  // measure the full 761 by 529 pixels.
  Menu file(form, "&File");
  Menu level(form, "&Level");
  MenuItemArray items(level, {"Level 0 (main world)", "Level 1"});
  EXPECT_EQ(form.caption(), kCaption);
  ShowAndActivate(form);
  EXPECT_EQ(ClientWidth(form), 761);
  EXPECT_EQ(ClientHeight(form), 529);
  EXPECT_EQ(form.width(), 11540.0f);
  EXPECT_EQ(form.height(), 8635.0f);

  // A second size shows that the allowance does not scale with the form: 861 pixels make 12915
  // twips, plus 125 is 13040.
  ResizeClient(form, 861, 589);
  EXPECT_EQ(ClientWidth(form), 861);
  EXPECT_EQ(ClientHeight(form), 589);
  EXPECT_EQ(form.width(), 861.0f * 15 + Form::kWidthAllowance);
  EXPECT_EQ(form.height(), 589.0f * 15 + Form::kHeightAllowance);
}

// The handlers note whether the form was already on screen when they ran, so the strings check the
// timing as well as the order. The second show must add neither a load nor a size.
TEST(Form, LoadComesOnceBeforeItAppearsThenTheSizeOnShow) {
  Form form(kCaption, 3000, 3000);
  std::vector<std::string> events;
  form.onLoad([&] { events.push_back(IsShown(form) ? "load, visible" : "load"); });
  form.onResize([&] { events.push_back(IsShown(form) ? "size" : "size, hidden"); });
  EXPECT_TRUE(events.empty());
  ShowAndActivate(form);
  ShowAndActivate(form);
  EXPECT_EQ(events, (std::vector<std::string>{"load", "size"}));
}

// What one size notification found.
struct SizeSeen {
  float width;
  float height;
  bool minimised;
};

TEST(Form, SizeNotificationsFollowEveryChangeOfSizeOrState) {
  Form form(kCaption, 6000, 4500);
  std::vector<SizeSeen> seen;
  // The form is queried inside the handler, so each entry proves that the new size and state can
  // already be read when the notification arrives.
  form.onResize([&] { seen.push_back({form.width(), form.height(), form.isMinimised()}); });
  ShowAndActivate(form);
  // The count is checked with ASSERT because seen.back() on an empty vector is undefined
  // behaviour; the test has to stop here if nothing was raised.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen.back().width, 6000.0f + Form::kWidthAllowance);
  EXPECT_EQ(seen.back().height, 4500.0f + Form::kHeightAllowance);
  EXPECT_FALSE(seen.back().minimised);

  ResizeClient(form, 440, 330);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen.back().width, 440.0f * 15 + Form::kWidthAllowance);
  EXPECT_EQ(seen.back().height, 330.0f * 15 + Form::kHeightAllowance);

  // Minimising and restoring keep the size, and each raises the notification.
  Minimise(form);
  // Only a lower bound from here on: changing state may raise more than one notification on some
  // backends, so the checks look at the last one. A plain resize, above, must raise exactly one.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_TRUE(seen.back().minimised);
  EXPECT_TRUE(form.isMinimised());
  std::size_t before = seen.size();
  Restore(form);
  ASSERT_GT(seen.size(), before);
  EXPECT_FALSE(seen.back().minimised);
  EXPECT_FALSE(form.isMinimised());
  EXPECT_EQ(seen.back().width, 440.0f * 15 + Form::kWidthAllowance);

  // Maximising: the last notification finds the maximised size.
  before = seen.size();
  Maximise(form);
  EXPECT_TRUE(IsMaximised(form));
  ASSERT_GT(seen.size(), before);
  // The maximised size depends on the screen, so the test only asks for more than the 440 pixels
  // set earlier and compares the last notification with the form's present size.
  EXPECT_GT(ClientWidth(form), 440);
  EXPECT_EQ(seen.back().width, form.width());
  EXPECT_EQ(seen.back().height, form.height());
  EXPECT_FALSE(seen.back().minimised);
  before = seen.size();
  Restore(form);
  ASSERT_GT(seen.size(), before);
  EXPECT_EQ(seen.back().width, 440.0f * 15 + Form::kWidthAllowance);

  // The same size again is no change, and raises nothing.
  before = seen.size();
  ResizeClient(form, 440, 330);
  EXPECT_EQ(seen.size(), before);
}

// Focus starts at the first control of the given order, runs forward through it and wraps at both
// ends. The holder and the label are not in the list and must never receive it.
TEST(Form, TabMovesTheFocusInTheGivenOrderAndPassesOverControlsLeftOut) {
  Form form(kCaption, kClientWidth, kClientHeight);
  // Created in the design's order, which differs from the tab order.
  ScrollBar vs(form, Orientation::Vertical);
  ScrollBar hs(form, Orientation::Horizontal);
  PictureBox stor(form, PictureBox::Kind::Holder);
  PictureBox viewport(form, PictureBox::Kind::Viewport);
  Label lbl(form);
  vs.setLeft(11160);
  vs.setWidth(255);
  vs.setHeight(7455);
  hs.setTop(7440);
  hs.setWidth(11175);
  hs.setHeight(255);
  viewport.setWidth(11175);
  viewport.setHeight(7455);
  lbl.setTop(7680);
  lbl.setWidth(11415);
  lbl.setHeight(255);
  form.setTabOrder({&viewport, &hs, &vs});
  ShowAndActivate(form);
  EXPECT_TRUE(HasFocus(viewport));

  // Four presses make one full round and one step more: from the viewport to hs, vs, back to the
  // viewport, then hs again.
  const std::vector<const tolvarn::platform::Control*> forward = {&hs, &vs, &viewport, &hs};
  for (const tolvarn::platform::Control* next : forward) {
    PressTab(false);
    EXPECT_TRUE(HasFocus(*next));
    EXPECT_FALSE(HasFocus(lbl));
    EXPECT_FALSE(HasFocus(stor));
  }
  // Two steps back from hs: the first reaches the viewport, the second wraps from the front of the
  // order to its last control, vs.
  PressTab(true);
  EXPECT_TRUE(HasFocus(viewport));
  PressTab(true);
  EXPECT_TRUE(HasFocus(vs));
}

// The caption is plain text, kept byte for byte. The samples hold what a native label might alter:
// an ampersand that could mark an access key, tags that could be read as markup, trailing spaces,
// UTF-8 letters and an empty text.
TEST(Label, CaptionReadsBackAsWritten) {
  Form form(kCaption, kClientWidth, kClientHeight);
  Label label(form);
  for (const char* text :
       {"(Unnamed area) 0, 0, 0 ", "[Fish & Chips, \xC3\x86r\xC3\xB8] Teleport: 1AE, F5, 0 ",
        "[<b>Caf\xC3\xA9</b>] Teleport coordinates: 1AE, F5, 0 ", ""}) {
    SCOPED_TRACE(text);
    label.setCaption(text);
    EXPECT_EQ(label.caption(), text);
  }
}

// Members are initialised in the order they are declared, and each one needs an earlier one: the
// menus take the form, and the item array takes levelMenu. Reordering them would pass a reference
// to an object not yet constructed.
struct LevelMenus {
  Form form{"Menus", kClientWidth, kClientHeight};
  Menu file{form, "&File"};
  Menu levelMenu{form, "&Level"};
  MenuItemArray level{levelMenu,
                      {"Level 0 (main world)", "Level 1", "Level 2", "Level 3", "Level 4",
                       "Level 5 (Gargoyle w\xC3\xB6rld)"}};
};

// A click only reports its index to the handler; check marks change through setChecked alone.
TEST(Menu, ClickCarriesTheIndexAndLeavesTheMarksToTheProgram) {
  LevelMenus menus;
  std::vector<int> clicked;
  menus.level.onClick([&](std::int16_t index) { clicked.push_back(index); });
  menus.level.setChecked(0, true);
  EXPECT_EQ(menus.level.count(), 6);
  ShowAndActivate(menus.form);

  // Collects the checked indexes, and on the way requires that the native mark and isChecked()
  // agree for every item.
  const auto marks = [&] {
    std::vector<int> marked;
    for (std::int16_t index = 0; index < menus.level.count(); ++index) {
      EXPECT_EQ(ShowsCheckMark(menus.level, index), menus.level.isChecked(index)) << index;
      if (menus.level.isChecked(index)) {
        marked.push_back(index);
      }
    }
    return marked;
  };
  EXPECT_EQ(marks(), std::vector<int>{0});

  // A click alone moves no mark; clicking the checked item keeps its mark.
  for (const std::int16_t index : {3, 5, 0}) {
    ClickMenuItem(menus.form, menus.level, index);
  }
  EXPECT_EQ(clicked, (std::vector<int>{3, 5, 0}));
  EXPECT_EQ(marks(), std::vector<int>{0});

  // Not an exclusive group: the program may set any marks.
  menus.level.setChecked(0, false);
  menus.level.setChecked(3, true);
  menus.level.setChecked(5, true);
  EXPECT_EQ(marks(), (std::vector<int>{3, 5}));
}

// The valid indexes are 0 to 5, so the cases take the nearest bad value on each side, -1 and 6,
// and the largest 16-bit one. A try block is used for setChecked because the error's kind and its
// text, which must name the index, are checked too.
TEST(Menu, IndexOutsideTheArrayIsAFailure) {
  LevelMenus menus;
  for (const std::int16_t index : {std::int16_t{-1}, std::int16_t{6}, std::int16_t{32767}}) {
    SCOPED_TRACE(index);
    try {
      menus.level.setChecked(index, true);
      ADD_FAILURE() << "an index outside the array was accepted";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.kind(), ErrorKind::IndexOutOfRange);
      EXPECT_NE(std::string(error.what()).find(std::to_string(index)), std::string::npos);
    }
    EXPECT_THROW(static_cast<void>(menus.level.isChecked(index)), FatalError);
  }
  // The rejected calls must have left every item unmarked.
  for (std::int16_t index = 0; index < menus.level.count(); ++index) {
    EXPECT_FALSE(menus.level.isChecked(index));
  }
}

}  // namespace
