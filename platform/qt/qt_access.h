#pragma once

// The Qt objects behind the platform's controls, for the Qt backend itself and for the
// tests that drive and inspect real widgets. Nothing outside platform/qt and the tests
// includes this header.

#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QWidget>
#include <cstdint>

#include "platform/control.h"
#include "platform/form.h"
#include "platform/menu.h"
#include "platform/picture.h"

namespace tolvarn::platform {

// A control's widget, owned by the control.
struct Control::Native {
  QWidget* widget;
};

}  // namespace tolvarn::platform

namespace tolvarn::platform::qt {

inline QWidget* WidgetOf(const Control& control) { return control.native().widget; }

// The form's top-level window, and the area under its menu bar that holds the controls.
QMainWindow* WindowOf(const Form& form);
QWidget* ClientAreaOf(const Form& form);

QMenu* MenuOf(const Menu& menu);
// Throws FatalError (index out of range) for an index outside the array.
QAction* ActionOf(const MenuItemArray& items, std::int16_t index);

// The picture's pixels, every row decoded first; null for a null picture. Throws FatalError
// when decoding a row fails.
const QImage* ImageOf(const Picture& picture);
// The picture's pixels with at least the rows [top, bottom) decoded, and maybe no others:
// those rows alone may be read. Null for a null picture. Throws as ImageOf does.
const QImage* RowsOf(const Picture& picture, int top, int bottom);

}  // namespace tolvarn::platform::qt
