/*
 * Replays lists of window reports against a FormNotifications object, with no real window, and
 * compares the order of what it raises with the list expected. Each case gets a fresh object whose
 * load and size handlers append to one vector, so both the number and the order of notifications
 * count. The loop stands in for a form: a show goes through raiseLoadOnce and, the first time,
 * raiseSizeAtShow, while other reports go to raiseSizeOnChange.
 */
#include "platform/internal/form_notifications.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvarn::platform {
namespace {

TEST(FormNotifications, LoadOnceAndSizeAtTheFirstShowThenOnlyOnAChange) {
  // What the window system reports, in order: a show (only the first one raises the load
  // and shows the form) or an extent that may have changed.
  struct Report {
    bool show;
    FormExtent extent;
  };
  struct Case {
    const char* what;
    std::vector<Report> reports;
    std::vector<std::string> raised;
  };
  constexpr FormExtent kStart{400, 300};
  constexpr FormExtent kWider{401, 300};
  constexpr FormExtent kTaller{400, 301};
  // The three state extents keep the starting 400 by 300, so only a flag differs and a change of
  // state must count without any change of size.
  constexpr FormExtent kMinimised{400, 300, true};
  constexpr FormExtent kMaximised{400, 300, false, true};
  constexpr FormExtent kFullScreen{400, 300, false, false, true};
  const Case cases[] = {
      {"a show", {{true, kStart}}, {"load", "size"}},
      {"a second show raises nothing", {{true, kStart}, {true, kWider}}, {"load", "size"}},
      {"nothing before the first show", {{false, kWider}, {false, kStart}}, {}},
      {"the extent the show found is no change",
       {{true, kStart}, {false, kStart}},
       {"load", "size"}},
      {"each change of size, and none for a repeat",
       {{true, kStart}, {false, kWider}, {false, kWider}, {false, kTaller}, {false, kTaller}},
       {"load", "size", "size", "size"}},
      {"each change of state",
       {{true, kStart},
        {false, kMinimised},
        {false, kStart},
        {false, kMaximised},
        {false, kMaximised},
        {false, kFullScreen},
        {false, kStart}},
       {"load", "size", "size", "size", "size", "size", "size"}},
      {"a change back to the size before the show",
       {{false, kWider}, {true, kStart}, {false, kWider}},
       {"load", "size", "size"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FormNotifications notifications;
    std::vector<std::string> raised;
    notifications.load = [&] { raised.push_back("load"); };
    notifications.size = [&] { raised.push_back("size"); };
    for (const Report& report : c.reports) {
      if (report.show) {
        // Called at every show, so it has to guard itself against repeats. shown() must still be
        // false after it at the first show, or the size would be skipped, and true once
        // raiseSizeAtShow has run.
        notifications.raiseLoadOnce();
        if (!notifications.shown()) {
          notifications.raiseSizeAtShow(report.extent);
        }
      } else {
        notifications.raiseSizeOnChange(report.extent);
      }
    }
    EXPECT_EQ(raised, c.raised);
  }
}

}  // namespace
}  // namespace tolvarn::platform
