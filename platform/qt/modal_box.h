#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace tolvarn::platform::qt {

// Shows a message box with one OK button, modal to the application, and returns when the
// user has closed it. The text is plain and selectable by mouse and keyboard; Ctrl+C copies
// the selection, or without one the whole box (title, text and button). The box is wide
// enough for its title and the first line of its text. Both the information box and the
// failure report are shown this way.
void ShowModalBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                  QWidget* parent);

}  // namespace tolvarn::platform::qt
