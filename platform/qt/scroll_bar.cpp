#include "platform/scroll_bar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionSlider>

#include "platform/form.h"
#include "platform/internal/bar_behaviour.h"
#include "platform/qt/qt_access.h"

namespace tolvarn::platform {

namespace qt {

namespace {

// The focus frame sits this many pixels inside the thumb's edge.
constexpr int kFocusInset = 2;

}  // namespace

// Holds the bar's own 16-bit range and value; Qt holds the native ones (see BarRange).
class Bar : public QScrollBar {
 public:
  Bar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
    setRange(0, 0);
    setTracking(false);  // a drag reports its end, not every step
    setFocusPolicy(Qt::StrongFocus);
    setSingleStep(kArrowStep);
    connect(this, &QAbstractSlider::valueChanged, this,
            [this](int qtValue) { behaviour.changeValue(behaviour.range.fromNative(qtValue)); });
  }

  BarBehaviour behaviour{[this] { sync(); }};

 protected:
  // Each arrow key along the bar acts as the arrow button it points to, so the thumb moves
  // the way the key points, on a reversed bar too (Qt's own handling steps a horizontal
  // bar backwards and takes Left and Right on a vertical one). Keys across the bar are
  // left to the window; the rest (pages, Home, End) are Qt's, with the page set on resizing.
  void keyPressEvent(QKeyEvent* event) override {
    const bool horizontal = orientation() == Qt::Horizontal;
    switch (event->key()) {
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_Down:
        break;
      default:
        QScrollBar::keyPressEvent(event);
        return;
    }
    const bool along =
        horizontal == (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right);
    if (!along) {
      event->ignore();
      return;
    }
    const bool towardEnd = event->key() == Qt::Key_Right || event->key() == Qt::Key_Down;
    triggerAction(towardEnd ? SliderSingleStepAdd : SliderSingleStepSub);
    event->accept();
  }

  // A focused bar frames its thumb (the groove, when it has no thumb) with the style's
  // focus frame, whatever moved the focus there: the arrow keys act on it from then on.
  void paintEvent(QPaintEvent* event) override {
    QScrollBar::paintEvent(event);
    if (!hasFocus()) {
      return;
    }
    QStyleOptionSlider bar;
    initStyleOption(&bar);
    QRect frame =
        style()->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSlider, this);
    if (frame.isEmpty() || QScrollBar::minimum() == QScrollBar::maximum()) {
      frame = style()->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarGroove, this);
    }
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.state |= QStyle::State_KeyboardFocusChange;
    focus.rect = frame.adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset);
    focus.backgroundColor = palette().color(QPalette::Button);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }

  void resizeEvent(QResizeEvent* event) override {
    QScrollBar::resizeEvent(event);
    const int length = orientation() == Qt::Horizontal ? width() : height();
    setPageStep(PageStepFor(length));
  }

 private:
  // Qt's range and value follow the bar's own; the bar's value is already settled, so
  // Qt's signals stay quiet.
  void sync() {
    const QSignalBlocker blocker(this);
    const BarRange& range = behaviour.range;
    setRange(range.nativeLow(), range.nativeHigh());
    setValue(range.toNative(range.current));
  }
};

namespace {

// Screen readers get the bar's own minimum, maximum and value, not Qt's mapped ones.
class BarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit BarAccessible(Bar* bar) : QAccessibleWidget(bar, QAccessible::ScrollBar) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) {
      return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text type) const override {
    if (type == QAccessible::Value) {
      return QString::number(bar()->behaviour.range.current);
    }
    return QAccessibleWidget::text(type);
  }

  QVariant currentValue() const override { return int{bar()->behaviour.range.current}; }
  void setCurrentValue(const QVariant& value) override {
    bar()->behaviour.changeValue(value.toInt());
  }
  QVariant maximumValue() const override { return int{bar()->behaviour.range.maximum}; }
  QVariant minimumValue() const override { return int{bar()->behaviour.range.minimum}; }
  QVariant minimumStepSize() const override { return 1; }

 private:
  Bar* bar() const { return static_cast<Bar*>(widget()); }
};

QAccessibleInterface* BarAccessibleFactory(const QString& /*key*/, QObject* object) {
  if (auto* bar = dynamic_cast<Bar*>(object)) {
    return new BarAccessible(bar);
  }
  return nullptr;
}

Bar* NewBar(Form& form, Orientation orientation) {
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(BarAccessibleFactory);
    return true;
  }();
  static_cast<void>(factoryInstalled);
  return new Bar(orientation == Orientation::Horizontal ? Qt::Horizontal : Qt::Vertical,
                 qt::ClientAreaOf(form));
}

}  // namespace

}  // namespace qt

struct ScrollBar::Impl {
  qt::Bar* bar;
};

ScrollBar::ScrollBar(Form& form, Orientation orientation)
    : Control(std::make_unique<Native>(Native{qt::NewBar(form, orientation)})),
      impl_(std::make_unique<Impl>(Impl{static_cast<qt::Bar*>(qt::WidgetOf(*this))})) {}

ScrollBar::~ScrollBar() = default;

BarBehaviour& ScrollBar::behaviour() const { return impl_->bar->behaviour; }

}  // namespace tolvarn::platform
