#pragma once

#include <QHash>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

// The client's own Wine prefix: where Wine keeps the Windows side of the games (its drives,
// its registry files). Wine creates it when a program first runs in it.
class WinePrefix {
public:
    explicit WinePrefix(QString directory = defaultDirectory());

    // "./cache/wine" under the process's working directory, made absolute.
    static QString defaultDirectory();

    QString directory() const { return m_directory; }

    // The local path of a Windows path on one of the prefix's drives: "C:\Games\X" becomes the
    // target of the link "dosdevices/c:" ("drive_c"; "z:" is "/") followed by "Games/X". An
    // absolute local path (a download folder) stays as it is, with "/" for "\". Nothing for
    // a path on no drive of the prefix: a drive without a link, a network or drive-relative
    // path, or ".." that climbs above the drive's root.
    std::optional<QString> localPath(const QString &windowsPath) const;
    // While held, each drive's link is read once and remembered (a pass over many games).
    void holdDriveLinks(bool held);

    // The Windows path of a local absolute path, on the drive Z: that Wine maps to "/".
    static QString windowsPath(const QString &localPath);

    // The log of one game's installers and runs under Wine (what Wine and the program write),
    // in "wine-logs" beside the prefix, named after the game (characters that cannot stand in
    // a file name replaced, cut to logNameBytes bytes of UTF-8) and a digest of its exact
    // title, so that no two games share one. The whole name fits the 143 bytes that an
    // encrypted home folder leaves of a file system's 255.
    QString logPath(const QString &gameTitle) const;
    static constexpr qsizetype logNameBytes = 120;

    // base with what Wine needs for a program of this prefix: WINEPREFIX, no prompts for
    // Wine's .NET and browser add-ons, no menu entries made from an installer's shortcuts, and
    // no crash dialog (on a display it would hold a crashed installer until someone closes it;
    // Wine then writes its report of the crash to the program's output instead). Wine's notes
    // on what it has not implemented are left out of the log unless WINEDEBUG asks otherwise.
    QProcessEnvironment environment(QProcessEnvironment base) const;
    static constexpr char dllOverrides[] = "mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d";

private:
    // The local root of a drive's link; nothing when the drive has none.
    std::optional<QString> driveRoot(QChar drive) const;

    QString m_directory;
    bool m_linksHeld = false;
    mutable QHash<QChar, std::optional<QString>> m_heldRoots;
};
