/*
 * Puts off loading one standard icon until something first paints or queries it. The style returns
 * a QIcon around an engine that holds just the base style and the icon's id. Painting, pixmap and
 * size requests go through icon(), which fetches the real icon once and keeps it.
 */
#include "platform/qt/deferred_icon_style.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace tolvarn::platform::qt {

namespace {

// Asks the base style for the icon when it is first needed, and from then on is that icon.
class DeferredIconEngine : public QIconEngine {
 public:
  DeferredIconEngine(const QStyle* style, QStyle::StandardPixmap which)
      : style_(style), which_(which) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    return icon().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return icon().availableSizes(mode, state);
  }
  // Even this test loads the icon, since only the base style can tell whether it has one.
  bool isNull() override { return icon().isNull(); }
  // A copy made before the first use loads the icon again for itself; a later one carries it
  // along.
  QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

 private:
  const QIcon& icon() {
    if (!loaded_) {
      icon_ = style_->standardIcon(which_);
      // A separate flag, so that a null icon from the style is not asked for again at each call.
      loaded_ = true;
    }
    return icon_;
  }

  // Not owned: the style must still exist when the icon is first needed.
  const QStyle* style_;
  QStyle::StandardPixmap which_;
  QIcon icon_;
  bool loaded_ = false;
};

}  // namespace

DeferredIconStyle::DeferredIconStyle(const QString& baseStyleName) : QProxyStyle(baseStyleName) {}

QIcon DeferredIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                      const QWidget* widget) const {
  // A request with an option is answered at once, because the engine keeps none to pass on later.
  if (icon == SP_ToolBarHorizontalExtensionButton && option == nullptr) {
    return QIcon(new DeferredIconEngine(baseStyle(), icon));
  }
  return QProxyStyle::standardIcon(icon, option, widget);
}

}  // namespace tolvarn::platform::qt
