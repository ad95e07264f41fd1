#pragma once

#include <QProxyStyle>
#include <QString>

namespace tolvarn::platform::qt {

// The application's style, with one change: the menu bar's overflow button gets an icon
// that is loaded the first time it is drawn. Qt builds that button with the menu bar, and
// loading its icon reads image files through every image-format plugin: a cost at start-up
// for a button that shows only when the window is too narrow for its menus.
class DeferredIconStyle : public QProxyStyle {
 public:
  explicit DeferredIconStyle(const QString& baseStyleName);

  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace tolvarn::platform::qt
