// The style that defers the menu bar's overflow icon: the icon, once drawn, is the base
// style's own, and every other icon passes straight through.

#include "platform/qt/deferred_icon_style.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QtTest>
#include <memory>

using tolvarn::platform::qt::DeferredIconStyle;

// Each data row names one standard icon, which is requested from the deferring style and from a
// plain style of the same name, then compared by size, pixmap and painting.
class DeferredIconStyleTest : public QObject {
  Q_OBJECT

 private slots:
  void iconsMatchTheBaseStyle_data() {
    QTest::addColumn<int>("which");
    QTest::newRow("overflow (deferred)") << int(QStyle::SP_ToolBarHorizontalExtensionButton);
    QTest::newRow("information (direct)") << int(QStyle::SP_MessageBoxInformation);
    QTest::newRow("critical (direct)") << int(QStyle::SP_MessageBoxCritical);
  }

  void iconsMatchTheBaseStyle() {
    QFETCH(int, which);
    const auto icon = static_cast<QStyle::StandardPixmap>(which);
    const QString name = QApplication::style()->name();
    const DeferredIconStyle deferred(name);
    const std::unique_ptr<QStyle> base(QStyleFactory::create(name));

    const QIcon ours = deferred.standardIcon(icon);
    const QIcon theirs = base->standardIcon(icon);
    // Two null icons would agree in every comparison below, so an empty result has to be ruled out
    // first.
    QVERIFY(!ours.isNull());
    QCOMPARE(ours.availableSizes(), theirs.availableSizes());
    for (const int side : {16, 32}) {
      QCOMPARE(ours.actualSize(QSize(side, side)), theirs.actualSize(QSize(side, side)));
      QCOMPARE(ours.pixmap(side).toImage(), theirs.pixmap(side).toImage());
      // Painting takes a different way through the icon than asking for a pixmap, so both results
      // are compared.
      QCOMPARE(painted(ours, side), painted(theirs, side));
    }
  }

 private:
  static QImage painted(const QIcon& icon, int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels. Without the fill, spots the icon leaves untouched
    // could differ between two equal icons.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, image.rect());
    painter.end();
    return image;
  }
};

QTEST_MAIN(DeferredIconStyleTest)
#include "deferred_icon_style_test.moc"
