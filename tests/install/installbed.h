#pragma once

#include "install/installcommands.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// Stand-ins for the outside programs of the installer path, as small shell scripts that write
// what they were asked to do to one log:
// - "wine" (the 32-bit loader) and "wine64" log their name, arguments, working directory,
//   WINEPREFIX and WINEDLLOVERRIDES and their parent's id, then run the "Windows program": a
//   file with the header of a Windows program followed by a shell script
//   (writeWindowsProgram()); "--version" answers without a line in the log;
// - "wine64 reg export KEY FILE /y" answers from "<prefix>/live.reg", the registry as Wine's
//   server holds it (sections of "reg export", written by the test's installers): it writes
//   KEY's section to FILE and exits 0, or exits 1 when there is none. The registry files
//   ("system.reg") are written only by the tests, as Wine's server saves them later;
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
// Writes a "Windows program" for the stand-in loaders: the header of a Windows program for
// i386 (bits 32) or x86-64 (bits 64), then the shell script body.
bool writeWindowsProgram(const QString &path, const QString &body, int bits = 64);
// Shell lines that put a value into the registry as Wine's server holds it ("live.reg").
QString serverRegistryWrite(const QString &keyPath, const QString &valueName, const QString &windowsText);
// A loader that the kernel refuses to start ("Exec format error"), as the 32-bit loader is on
// a kernel without 32-bit support.
bool writeUnstartableProgram(const QString &path);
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
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttons;

private:
    void look();
    QTimer m_timer;
};
