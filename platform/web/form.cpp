#include "platform/form.h"

#include <emscripten.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/internal/fatal_report.h"
#include "platform/internal/form_notifications.h"
#include "platform/internal/geometry.h"
#include "platform/web/page_calls.h"
#include "platform/web/web_access.h"

namespace tolvarn::platform {

// The page is the window: its title the caption, the browser's viewport under the menu bar
// the client area. A hidden page (another tab, a minimised browser) is the minimised state.
struct Form::Native {
  int element = 0;
  std::string caption;
  int askedWidth = 0;
  int askedHeight = 0;
  FormNotifications notifications;
  int firstFocus = 0;
};

namespace {

// The page holds one form; the browser's resize events go to it.
Form::Native* thePage = nullptr;

FormExtent PageExtent() {
  return {tolvarn_page_client_width(), tolvarn_page_client_height(), tolvarn_page_is_hidden() != 0,
          false, false};
}

}  // namespace

namespace web {

int ElementOf(const Form& form) { return form.native().element; }
int AskedClientWidth(const Form& form) { return form.native().askedWidth; }
int AskedClientHeight(const Form& form) { return form.native().askedHeight; }
bool PageShown() { return thePage != nullptr && thePage->notifications.shown(); }

}  // namespace web

// The browser, not the program, sizes the page: the client area is what the browser gives.
Form::Form(std::string_view caption, float clientWidthTwips, float clientHeightTwips)
    : native_(std::make_unique<Native>()) {
  native_->caption = std::string(caption);
  native_->askedWidth = TwipsToLength(clientWidthTwips);
  native_->askedHeight = TwipsToLength(clientHeightTwips);
  native_->element = tolvarn_page_create_form(native_->caption.c_str());
  thePage = native_.get();
}

Form::~Form() {
  if (thePage == native_.get()) {
    thePage = nullptr;
  }
  tolvarn_page_remove(native_->element);
}

float Form::width() const { return PixelsToTwips(tolvarn_page_client_width()) + kWidthAllowance; }

float Form::height() const {
  return PixelsToTwips(tolvarn_page_client_height()) + kHeightAllowance;
}

bool Form::isMinimised() const { return tolvarn_page_is_hidden() != 0; }

std::string Form::caption() const { return native_->caption; }

FormNotifications& Form::notifications() const { return native_->notifications; }

void Form::show() {
  native_->notifications.raiseLoadOnce();
  if (native_->notifications.shown()) {
    return;
  }
  tolvarn_page_show_form(native_->firstFocus);
  NoteWindowShown();
  native_->notifications.raiseSizeAtShow(PageExtent());
  // A picture drawn while the page was hidden shows in the first frame now.
  web::DecodeRestAfterFrame();
}

void Form::setTabOrder(std::initializer_list<const Control*> order) {
  std::vector<int> elements;
  for (const Control* control : order) {
    elements.push_back(web::ElementOf(*control));
  }
  native_->firstFocus = elements.empty() ? 0 : elements.front();
  tolvarn_page_set_tab_order(elements.data(), static_cast<int>(elements.size()));
}

}  // namespace tolvarn::platform

extern "C" EMSCRIPTEN_KEEPALIVE void tolvarn_web_form_resized() {
  using tolvarn::platform::thePage;
  if (thePage != nullptr) {
    thePage->notifications.raiseSizeOnChange(tolvarn::platform::PageExtent());
  }
}
