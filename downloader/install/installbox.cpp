/*
 * Translates the installing code's texts and shows its warnings; warn() returns only once the box
 * is closed.
 */
#include "installbox.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QWidget>

namespace InstallBox {

QString text(const char *source)
{
    return QCoreApplication::translate("MainWindow", source);
}

void warn(QWidget *window, const QString &title, const QString &text, const char *objectName,
          const QString &details)
{
    QMessageBox box(QMessageBox::Warning, title,
                    details.isEmpty() ? text : text + QStringLiteral("\n\n") + details,
                    QMessageBox::Ok, window);
    // The default, Qt::AutoText, guesses the format and could render a name containing tags as
    // rich text.
    box.setTextFormat(Qt::PlainText);
    box.setObjectName(QString::fromLatin1(objectName));
    box.exec();
}

} // namespace InstallBox
