#pragma once

#include <QString>

class QWidget;

// What the installing code shows the user: its texts belong to the main window (translation
// context "MainWindow"), and its warnings are modal boxes over the window.
namespace InstallBox {

// source translated in the main window's context; mark it with QT_TRANSLATE_NOOP("MainWindow", …).
QString text(const char *source);

// A warning box with details, if any, below the text. Paths and names come from the shop's
// catalogue: the box shows them as they are, never as markup. objectName lets tests find it.
void warn(QWidget *window, const QString &title, const QString &text, const char *objectName,
          const QString &details = QString());

} // namespace InstallBox
