#include "platform/form.h"

#include <emscripten.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/internal/fatal_boundary.h"
#include "platform/internal/fatal_report.h"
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
  std::function<void()> load;
  std::function<void()> resize;
  bool loaded = false;
  bool shown = false;
  int firstFocus = 0;
  // The state the last size notification was raised for.
  int clientWidth = 0;
  int clientHeight = 0;
  bool hidden = false;

  // Raises the size notification when the size or the minimised state has changed.
  void resized() {
    const int width = tolvarn_page_client_width();
    const int height = tolvarn_page_client_height();
    const bool nowHidden = tolvarn_page_is_hidden() != 0;
    if (width == clientWidth && height == clientHeight && nowHidden == hidden) {
      return;
    }
    clientWidth = width;
    clientHeight = height;
    hidden = nowHidden;
    Notify("size", resize);
  }
};

namespace {

// The page holds one form; the browser's resize events go to it.
Form::Native* thePage = nullptr;

}  // namespace

namespace web {

int ElementOf(const Form& form) { return form.native().element; }
int AskedClientWidth(const Form& form) { return form.native().askedWidth; }
int AskedClientHeight(const Form& form) { return form.native().askedHeight; }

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

void Form::onLoad(std::function<void()> handler) { native_->load = std::move(handler); }

void Form::onResize(std::function<void()> handler) { native_->resize = std::move(handler); }

void Form::show() {
  if (!native_->loaded) {
    native_->loaded = true;
    Notify("load", native_->load);
  }
  if (native_->shown) {
    return;
  }
  native_->shown = true;
  tolvarn_page_show_form(native_->firstFocus);
  NoteWindowShown();
  native_->clientWidth = tolvarn_page_client_width();
  native_->clientHeight = tolvarn_page_client_height();
  native_->hidden = tolvarn_page_is_hidden() != 0;
  Notify("size", native_->resize);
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
  if (thePage != nullptr && thePage->shown) {
    thePage->resized();
  }
}
