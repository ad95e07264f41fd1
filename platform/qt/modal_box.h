#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace tolvarn::platform::qt {

// Shows a message box with one OK button, modal to the application, and returns when the
// user has closed it. The text is plain and selectable by mouse and keyboard, so that
// Ctrl+C copies it. Both the information box and the failure report are shown this way.
void ShowModalBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                  QWidget* parent);

}  // namespace tolvarn::platform::qt
