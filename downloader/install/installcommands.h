#pragma once

#include <QString>

// The outside programs the installer path runs, each a name looked up on PATH or an absolute
// path. Tests put small stand-in scripts in their place.
struct InstallCommands {
    // Wine's loaders: the 32-bit one runs i386 Windows programs, the 64-bit one x86-64
    // programs (and Wine's own tools, such as "reg"). Debian installs them under
    // /usr/lib/wine; its "wine" starter takes the 32-bit one whenever that is installed,
    // even where the kernel cannot run it, so the loaders are called directly.
    QString wine = defaultWine32();
    QString wine64 = defaultWine64();
    // macOS: attaches a disk image.
    QString hdiutil = QStringLiteral("hdiutil");
    // macOS: shows a folder in the Finder, starts an application bundle.
    QString open = QStringLiteral("open");
    // macOS: the Launch Services register, dumped with "-dump".
    QString lsregister = QStringLiteral(
        "/System/Library/Frameworks/CoreServices.framework/Frameworks/LaunchServices.framework/"
        "Support/lsregister");

    // Debian's loaders where they are installed, else "wine" and "wine64" from PATH.
    static QString defaultWine32();
    static QString defaultWine64();
};
