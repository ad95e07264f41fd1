/*
 * Feeds each case's turns to a fresh WheelNotches and compares the notches returned by every call,
 * not just their sum. A notch is 120 units and the sign is its direction.
 */
#include "platform/internal/wheel_notches.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvarn::platform {
namespace {

TEST(WheelNotches, PartsOfANotchAddUpAndATurnBackStartsAfresh) {
  struct Case {
    const char* what;
    std::vector<int> turns;
    std::vector<int> notches;
  };
  // In the first turn-back case, -30 discards the pending 90, so -90 then completes -120 and gives
  // -1. Had the 90 been kept, the total would be -30 and give 0.
  const Case cases[] = {
      {"a notch away", {120}, {1}},
      {"a notch toward", {-120}, {-1}},
      {"no turn", {0}, {0}},
      {"two notches at once", {240}, {2}},
      {"a notch and a half, then the rest of the second", {180, 60}, {1, 1}},
      {"quarters add up", {30, 30, 30, 30, 30}, {0, 0, 0, 1, 0}},
      {"negative quarters add up", {-30, -30, -30, -30}, {0, 0, 0, -1}},
      {"a turn back drops what was pending", {90, -30, -90}, {0, 0, -1}},
      {"a turn forward after a turn back", {-90, 30, 90}, {0, 0, 1}},
      {"no turn keeps what is pending", {90, 0, 30}, {0, 0, 1}},
      {"a whole notch leaves nothing pending", {120, -30, -90}, {1, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WheelNotches axis;
    std::vector<int> notches;
    for (const int turn : c.turns) {
      notches.push_back(axis.turn(turn));
    }
    EXPECT_EQ(notches, c.notches);
  }
}

}  // namespace
}  // namespace tolvarn::platform
