// A scroll bar's values and change notification are its BarBehaviour's, on every backend.

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/internal/bar_behaviour.h"
#include "platform/scroll_bar.h"

namespace tolvarn::platform {

std::int16_t ScrollBar::min() const { return behaviour().range.minimum; }
std::int16_t ScrollBar::max() const { return behaviour().range.maximum; }
std::int16_t ScrollBar::value() const { return behaviour().range.current; }
void ScrollBar::setMax(std::int16_t max) { behaviour().changeMax(max); }
void ScrollBar::setValue(std::int16_t value) { behaviour().changeValue(value); }
void ScrollBar::onChange(std::function<void()> handler) { behaviour().change = std::move(handler); }

}  // namespace tolvarn::platform
