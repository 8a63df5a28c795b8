#pragma once

#include <QString>

// The outside programs the installer path runs, each a name looked up on PATH or an absolute
// path. Tests put small stand-in scripts in their place.
struct InstallCommands {
    // Runs Windows programs on Linux.
    QString wine = QStringLiteral("wine");
    // Wine's server; "-w" waits until the prefix's programs have ended and its registry is saved.
    QString wineserver = QStringLiteral("wineserver");
    // macOS: attaches a disk image.
    QString hdiutil = QStringLiteral("hdiutil");
    // macOS: shows a folder in the Finder, starts an application bundle.
    QString open = QStringLiteral("open");
    // macOS: the Launch Services register, dumped with "-dump".
    QString lsregister = QStringLiteral(
        "/System/Library/Frameworks/CoreServices.framework/Frameworks/LaunchServices.framework/"
        "Support/lsregister");
};
