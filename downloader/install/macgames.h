#pragma once

#include "installcommands.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class LaunchServicesRegister;
class QWidget;

// The games of a macOS build: the installer is a disk image, mounted and shown in the Finder;
// the game is an application bundle, found through the Launch Services register and started
// with "open". Works on the values of a game's record. The register answers from its last
// dump while a new one is made: an entry asked about meanwhile is named again by
// recheckDue() or launchDue() once the new dump is in.
class MacGames : public QObject {
    Q_OBJECT

public:
    // window parents the message boxes.
    explicit MacGames(QWidget *window, QObject *parent = nullptr);

    void setConsole(std::function<void(const QString &)> console) { m_console = std::move(console); }
    // hdiutil, open and lsregister of these.
    void setCommands(const InstallCommands &commands);

    // The disk image: the setup path in the download folder, "/" for "\", without line breaks.
    static QString imagePath(const QString &savePath, const QString &setupPath);
    // The volume the image mounts as: the record's registry path without its first three
    // characters.
    static QString volumePath(const QString &regPath);

    // Mounts the disk image and shows its volume in the Finder; a box says what failed. The
    // tools run in the background: the GUI thread never waits for them.
    void openInstaller(const QString &image, const QString &volume);
    // Where the bundle is installed ("" when it is not; also for a record without bundle);
    // nothing while no dump has come in. When a dump is on its way, entry is rechecked once
    // it is in.
    std::optional<QString> installedBundle(const QString &bundle, QObject *entry);
    // Where the bundle is installed, "" when it is not or no dump is in yet; start also starts
    // an installed one. Without a dump, entry is launched (start) or rechecked once it is in.
    QString launchBundle(const QString &bundle, QObject *entry, bool start);

    // "open": the time it has to finish.
    static constexpr int toolWaitMs = 2000;
    // "hdiutil attach" verifies an image before it mounts it, which takes minutes for a large
    // game: only a tool that hangs is stopped.
    static constexpr int mountWaitMs = 15 * 60 * 1000;
    // Bounds other than the above (tests).
    void setToolTimeouts(int mountMs, int toolMs);

signals:
    // A dump came in after entry was answered from an older one, or without one.
    void recheckDue(QObject *entry);
    // A dump came in after entry's game was to start without one.
    void launchDue(QObject *entry);

private:
    void console(const QString &line) const;
    // Runs a tool in the background; done(true) once it ended well, done(false) when it could
    // not start, failed or ran past timeoutMs (it is then killed).
    void runTool(const QString &program, const QStringList &arguments, int timeoutMs,
                 std::function<void(bool)> done);
    void warn(const QString &title, const QString &text, const char *objectName) const;

    QPointer<QWidget> m_window;
    std::function<void(const QString &)> m_console;
    InstallCommands m_commands;
    LaunchServicesRegister *m_launchServices = nullptr;
    QList<QPointer<QObject>> m_rechecks; // checked against an old register dump
    QList<QPointer<QObject>> m_launches; // to start once a dump is in
    int m_mountWaitMs = mountWaitMs;
    int m_toolWaitMs = toolWaitMs;
};
