#pragma once

#include "install/installcommands.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// Stand-ins for the outside programs of the installer path, as small shell scripts that write
// what they were asked to do to one log:
// - "wine" logs its arguments, working directory, WINEPREFIX and WINEDLLOVERRIDES and its
//   parent's id, then runs the "Windows program" (a shell script) with /bin/sh;
// - "wineserver" logs its arguments and prefix and then, as Wine's server does once the
//   prefix's last program has ended, moves "<prefix>/pending.reg" (what an installer wrote)
//   to "<prefix>/system.reg";
// - "hdiutil", "open" and "lsregister" log their arguments; each ends with the exit code in
//   "<folder>/<name>.code" (0 without one), "lsregister" first prints "<folder>/dump.txt", and
//   each waits while "<folder>/<name>.hold" exists.
class StandIns {
public:
    explicit StandIns(const QString &folder);

    InstallCommands commands() const;
    QString folder() const { return m_folder; }
    QString logPath() const { return m_folder + QStringLiteral("/log.txt"); }
    QStringList log() const;
    // The log's lines that begin with word.
    QStringList lines(const QString &word) const;
    void setExitCode(const QString &name, int code) const;
    void hold(const QString &name) const;
    void release(const QString &name) const;

private:
    QString m_folder;
};

// Writes an executable shell script.
bool writeScript(const QString &path, const QString &body);
bool writeText(const QString &path, const QByteArray &text);
// A Wine prefix with its drive links: c: to drive_c, z: to "/".
bool makePrefix(const QString &prefix);

// Answers the next message box with OK and remembers what it showed.
class BoxWatch : public QObject {
public:
    BoxWatch();
    int count = 0;
    QString title;
    QString text;
    QString objectName;
    QStringList buttons;

private:
    void look();
    QTimer m_timer;
};
