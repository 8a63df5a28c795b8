/*
 * Looks up a value in the native registry view first, then in the 32-bit view, and returns the
 * first one found as text.
 */
#include "nativeregistry_win.h"

#include <QSettings>

std::optional<QString> NativeRegistry::value(const QString &keyPath, const QString &valueName)
{
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::Registry32Format}) {
        const QVariant value = QSettings(withFullRoot(keyPath), format).value(valueName);
        if (value.isValid())
            return value.toString();
    }
    return std::nullopt;
}
