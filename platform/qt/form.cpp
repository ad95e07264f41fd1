/*
 * Builds a Form on a QMainWindow whose central widget, the client area, is the parent of the
 * controls. Showing runs in a fixed order: the load notification, then the outer size worked out
 * from the menu bar's height, then Qt's show, whose event sets the first focus and raises the
 * first size notification. Later resizes of the client area and changes of window state both end
 * in sizeMaybeChanged. The tab order leaves its first widget in firstFocus, which is read only at
 * the first show, so it has to be set before that.
 */
#include "platform/form.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QShowEvent>
#include <QSize>
#include <QString>
#include <algorithm>
#include <vector>

#include "platform/control.h"
#include "platform/internal/fatal_report.h"
#include "platform/internal/form_notifications.h"
#include "platform/internal/geometry.h"
#include "platform/qt/font_set_up.h"
#include "platform/qt/qt_access.h"
#include "platform/qt/qt_text.h"

namespace tolvarn::platform {

namespace qt {

class FormWindow;

// The area under the menu bar that holds the controls.
class ClientArea : public QWidget {
 public:
  explicit ClientArea(FormWindow* window);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  FormWindow* window_;
};

// The top-level window of a Form. It raises the load notification once before the first
// show and the size notification at the first show and after every change of the client
// area's size or of the minimised, maximised or full-screen state.
class FormWindow : public QMainWindow {
 public:
  FormWindow(const QString& caption, QSize clientSize);

  ClientArea* clientArea() const { return client_; }
  void showForm();
  void sizeMaybeChanged();

  FormNotifications notifications;
  // A QPointer, so it turns null if the control's widget is deleted before the first show.
  QPointer<QWidget> firstFocus;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  FormExtent extent() const;

  ClientArea* client_;
  QSize initialClientSize_;
};

ClientArea::ClientArea(FormWindow* window) : QWidget(window), window_(window) {}

void ClientArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  window_->sizeMaybeChanged();
}

FormWindow::FormWindow(const QString& caption, QSize clientSize)
    : client_(new ClientArea(this)), initialClientSize_(clientSize) {
  setWindowTitle(caption);
  setCentralWidget(client_);
  client_->resize(clientSize);
  // Only a first estimate, as the menus are added later; showForm sets the size again before the
  // first show.
  resize(clientSize.width(), clientSize.height() + menuBar()->sizeHint().height());
}

void FormWindow::showForm() {
  notifications.raiseLoadOnce();
  // Later calls skip this, so a size the user has chosen survives hiding and showing.
  if (!notifications.shown()) {
    // The menus are in place by now, so the menu bar's height is known: the client area
    // starts at the size the form was built with.
    const int width = initialClientSize_.width();
    QMenuBar* bar = menuBar();
    qt::AwaitFontSetUp();
    // A native menu bar takes no room in the window. Otherwise the height depends on the width,
    // since a narrow bar wraps its entries: a client area of 600 x 400 under a bar 22 high needs a
    // window of 600 x 422.
    int barHeight = bar->isNativeMenuBar() ? 0 : bar->heightForWidth(width);
    if (barHeight < 0) {
      barHeight = bar->sizeHint().height();
    }
    resize(width, initialClientSize_.height() + barHeight);
  }
  show();
}

FormExtent FormWindow::extent() const {
  const Qt::WindowStates states = windowState();
  return {client_->width(), client_->height(), states.testFlag(Qt::WindowMinimized),
          states.testFlag(Qt::WindowMaximized), states.testFlag(Qt::WindowFullScreen)};
}

void FormWindow::sizeMaybeChanged() { notifications.raiseSizeOnChange(extent()); }

void FormWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Show events come again, for example after a hide, but the steps below belong to the first show
  // alone.
  if (notifications.shown()) {
    return;
  }
  NoteWindowShown();
  // A control that was already given the focus, say by the load handler, keeps it.
  if (firstFocus != nullptr && focusWidget() == nullptr) {
    firstFocus->setFocus(Qt::OtherFocusReason);
  }
  notifications.raiseSizeAtShow(extent());
}

void FormWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) {
    sizeMaybeChanged();
  }
}

}  // namespace qt

struct Form::Native {
  qt::FormWindow* window;
};

Form::Form(std::string_view caption, float clientWidthTwips, float clientHeightTwips)
    : native_(std::make_unique<Native>(Native{new qt::FormWindow(
          qt::ToQString(caption),
          QSize(TwipsToLength(clientWidthTwips), TwipsToLength(clientHeightTwips)))})) {}

// The window has no parent, so it is deleted here; Qt deletes the client area and the widgets in
// it along with it.
Form::~Form() { delete native_->window; }

float Form::width() const {
  return PixelsToTwips(native_->window->clientArea()->width()) + kWidthAllowance;
}

float Form::height() const {
  return PixelsToTwips(native_->window->clientArea()->height()) + kHeightAllowance;
}

bool Form::isMinimised() const { return native_->window->isMinimized(); }

std::string Form::caption() const { return native_->window->windowTitle().toStdString(); }

FormNotifications& Form::notifications() const { return native_->window->notifications; }

void Form::show() { native_->window->showForm(); }

// Makes `order` the complete list of focusable controls: a widget directly in the client area that
// is not listed loses the focus by click as well as by Tab.
void Form::setTabOrder(std::initializer_list<const Control*> order) {
  std::vector<QWidget*> chain;
  for (const Control* control : order) {
    chain.push_back(qt::WidgetOf(*control));
  }
  for (QObject* child : native_->window->clientArea()->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget == nullptr) {
      continue;
    }
    if (std::find(chain.begin(), chain.end(), widget) == chain.end()) {
      widget->setFocusPolicy(Qt::NoFocus);
    } else if ((widget->focusPolicy() & Qt::TabFocus) == 0) {
      // Reached by listed widgets that Tab would skip, such as a Label, which is made with
      // NoFocus; a policy that already includes Tab stays as it is.
      widget->setFocusPolicy(Qt::StrongFocus);
    }
  }
  // Links neighbours pairwise: A, B, C gives A to B, then B to C. Starting at 1 leaves an empty or
  // single-entry list without links.
  for (std::size_t i = 1; i < chain.size(); ++i) {
    QWidget::setTabOrder(chain[i - 1], chain[i]);
  }
  native_->window->firstFocus = chain.empty() ? nullptr : chain.front();
}

namespace qt {

QMainWindow* WindowOf(const Form& form) { return form.native().window; }

QWidget* ClientAreaOf(const Form& form) { return form.native().window->clientArea(); }

}  // namespace qt

}  // namespace tolvarn::platform
