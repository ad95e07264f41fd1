// The Win32 form and its label on real windows under wine: the client area at start-up and
// the outer size around it, twips on real child windows, the load and size notifications
// (minimise and maximise included), the label's text and colours, and the Tab key's order.

#include "platform/form.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/label.h"
#include "platform/win32/win32_access.h"
#include "platform/win32/win32_form.h"
#include "tests/platform_win32/message_pump.h"

using tolvarn::platform::Form;
using tolvarn::platform::Label;
using tolvarn::platform::win32::HandleTabKey;
using tolvarn::platform::win32::WindowOf;
using tolvarn::tests::PumpMessages;

namespace {

constexpr char kCaption[] = "Tolvarn teleport location tool (Grüße & more)";

SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return SIZE{client.right, client.bottom};
}

TEST(Win32Form, StartsWithTheClientAreaAskedForAndAddsTheAllowance) {
  Form form(kCaption, 11415, 7935);
  form.show();
  PumpMessages();
  const SIZE client = ClientSize(WindowOf(form));
  EXPECT_EQ(client.cx, 761);
  EXPECT_EQ(client.cy, 529);
  EXPECT_EQ(form.width(), 11415.0f + Form::kWidthAllowance);
  EXPECT_EQ(form.height(), 7935.0f + Form::kHeightAllowance);
  EXPECT_EQ(form.caption(), kCaption);
  EXPECT_TRUE(GetMenu(WindowOf(form)) != nullptr);
}

TEST(Win32Form, LoadsOnceBeforeItAppearsThenNotifiesTheSizeOnShow) {
  Form form(kCaption, 3000, 3000);
  std::vector<std::string> events;
  form.onLoad(
      [&] { events.push_back(IsWindowVisible(WindowOf(form)) ? "load, visible" : "load"); });
  form.onResize(
      [&] { events.push_back(IsWindowVisible(WindowOf(form)) ? "size" : "size, hidden"); });
  form.show();
  PumpMessages();
  form.show();
  PumpMessages();
  EXPECT_EQ(events, (std::vector<std::string>{"load", "size"}));
}

TEST(Win32Form, NotifiesEverySizeChangeAndEveryMinimiseAndMaximise) {
  Form form(kCaption, 6000, 4500);
  int notifications = 0;
  bool minimised = false;
  form.onResize([&] {
    ++notifications;
    minimised = form.isMinimised();
  });
  form.show();
  PumpMessages();
  ASSERT_EQ(notifications, 1);
  HWND window = WindowOf(form);

  struct Step {
    const char* what;
    int show;  // a ShowWindow command, or 0 to resize the outer window by 40 by 30 pixels
    bool minimisedAfter;
  };
  const Step steps[] = {
      {"resize", 0, false},
      {"minimise", SW_MINIMIZE, true},
      {"restore", SW_RESTORE, false},
      {"maximise", SW_MAXIMIZE, false},
      {"restore from maximised", SW_RESTORE, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const int before = notifications;
    if (step.show == 0) {
      RECT outer{};
      GetWindowRect(window, &outer);
      SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + 40,
                   outer.bottom - outer.top + 30, SWP_NOMOVE | SWP_NOZORDER);
    } else {
      ShowWindow(window, step.show);
    }
    PumpMessages();
    EXPECT_GE(notifications, before + 1);
    EXPECT_EQ(minimised, step.minimisedAfter);
  }

  // The same size again is no change.
  const int before = notifications;
  RECT outer{};
  GetWindowRect(window, &outer);
  SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER);
  PumpMessages();
  EXPECT_EQ(notifications, before);
}

TEST(Win32Form, OuterSizeFollowsTheClientArea) {
  Form form(kCaption, 11415, 7935);
  form.show();
  PumpMessages();
  HWND window = WindowOf(form);
  RECT outer{};
  GetWindowRect(window, &outer);
  SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + 100, outer.bottom - outer.top + 60,
               SWP_NOMOVE | SWP_NOZORDER);
  PumpMessages();
  const SIZE client = ClientSize(window);
  EXPECT_EQ(client.cx, 861);
  EXPECT_EQ(client.cy, 589);
  EXPECT_EQ(form.width(), 861.0f * 15 + Form::kWidthAllowance);
  EXPECT_EQ(form.height(), 589.0f * 15 + Form::kHeightAllowance);
}

TEST(Win32Control, GeometryInTwipsLandsOnWholePixelsOfTheRealWindow) {
  Form form(kCaption, 11415, 7935);
  Label label(form);
  struct Case {
    float written;
    int pixels;      // the child window's position or length in pixels
    float readBack;  // in twips
  };
  const Case positions[] = {{0, 0, 0},         {7.4f, 0, 0},         {7.5f, 1, 15},
                            {7455, 497, 7455}, {7440.5f, 496, 7440}, {-10, -1, -15}};
  for (const Case& c : positions) {
    SCOPED_TRACE(c.written);
    label.setLeft(c.written);
    label.setTop(c.written);
    RECT place{};
    GetWindowRect(WindowOf(label), &place);
    MapWindowPoints(HWND_DESKTOP, WindowOf(form), reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, c.pixels);
    EXPECT_EQ(place.top, c.pixels);
    EXPECT_EQ(label.left(), c.readBack);
    EXPECT_EQ(label.top(), c.readBack);
  }
  const Case lengths[] = {{255, 17, 255}, {11175, 745, 11175}, {22.4f, 1, 15}, {-40, 0, 0}};
  for (const Case& c : lengths) {
    SCOPED_TRACE(c.written);
    label.setWidth(c.written);
    label.setHeight(c.written);
    RECT place{};
    GetWindowRect(WindowOf(label), &place);
    EXPECT_EQ(place.right - place.left, c.pixels);
    EXPECT_EQ(place.bottom - place.top, c.pixels);
    EXPECT_EQ(label.width(), c.readBack);
    EXPECT_EQ(label.height(), c.readBack);
  }
}

TEST(Win32Label, ShowsItsTextAsWrittenInTheColoursOfATextField) {
  Form form(kCaption, 11415, 7935);
  Label label(form);
  HWND window = WindowOf(label);
  for (const char* text :
       {"(Unnamed area) 0, 0, 0 ", "[Fish & Chips, Ærø] Teleport: 1AE, F5, 0 ", ""}) {
    SCOPED_TRACE(text);
    label.setCaption(text);
    EXPECT_EQ(label.caption(), text);
  }
  // No "&" prefix processing: the text shows every ampersand.
  EXPECT_NE(GetWindowLongPtrW(window, GWL_STYLE) & SS_NOPREFIX, 0);

  HDC dc = GetDC(window);
  const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(WindowOf(form), WM_CTLCOLORSTATIC,
                                                           reinterpret_cast<WPARAM>(dc),
                                                           reinterpret_cast<LPARAM>(window)));
  EXPECT_EQ(brush, GetSysColorBrush(COLOR_WINDOW));
  EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_WINDOW));
  ReleaseDC(window, dc);
}

TEST(Win32Form, TabMovesTheFocusInTheOrderGivenAndPassesOverControlsLeftOut) {
  Form form(kCaption, 11415, 7935);
  Label first(form);
  Label left_out(form);
  Label second(form);
  Label third(form);
  form.setTabOrder({&first, &second, &third});
  form.show();
  // The X server activates the window in its own time; the focus must survive that.
  for (int i = 0; i < 100 && GetActiveWindow() != WindowOf(form); ++i) {
    PumpMessages();
    Sleep(20);
  }
  PumpMessages();
  EXPECT_EQ(GetFocus(), WindowOf(first));
  EXPECT_EQ(GetWindowLongPtrW(WindowOf(left_out), GWL_STYLE) & WS_TABSTOP, 0);

  const HWND expected[] = {WindowOf(second), WindowOf(third), WindowOf(first)};
  for (HWND next : expected) {
    const MSG tab{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(HandleTabKey(tab));
    EXPECT_EQ(GetFocus(), next);
  }
  const MSG other{GetFocus(), WM_KEYDOWN, 'A', 0, 0, {}};
  EXPECT_FALSE(HandleTabKey(other));
}

}  // namespace
