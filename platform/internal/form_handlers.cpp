// A form's handlers go to its notifications (form_notifications.h), on every backend.

#include <functional>
#include <utility>

#include "platform/form.h"
#include "platform/internal/form_notifications.h"

namespace tolvarn::platform {

void Form::onLoad(std::function<void()> handler) { notifications().load = std::move(handler); }

void Form::onResize(std::function<void()> handler) { notifications().size = std::move(handler); }

}  // namespace tolvarn::platform
