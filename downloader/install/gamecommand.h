#pragma once

#include <QString>
#include <QStringList>

// How a game's catalogue values become the command lines of its installer and of the game.
// The paths come out in Windows form (backslashes); nativePath() turns a path in a local
// folder into this system's form.
namespace GameCommand {

struct Start {
    QString program;
    QString workingDirectory; // ends with a separator
    QStringList arguments;
};

// The installer: savePath, a backslash and setupPath (line breaks removed). Its working
// directory is that joined path up to its last backslash, with a backslash appended, taken
// before every "/" of the program becomes "\". It gets one empty argument.
Start installer(const QString &savePath, const QString &setupPath);

// The folder that holds the installer: savePath, a backslash and setupPath up to its last
// "\" or "/"; savePath itself when the installer lies at the top of the download.
QString installerDirectory(const QString &savePath, const QString &setupPath);

// The tokens of a command line: each double-quoted run or run of non-blanks, in order, with
// every double quote removed.
QStringList tokens(const QString &commandLine);

// The game of gameExe in the install directory that the registry value names (double quotes
// removed): gameExe with "%download_dir%" replaced by savePath; the program is the command
// line up to and including its first ".exe" (without one, its first token), quotes removed,
// after the install directory and a backslash, with doubled backslashes made single; a
// "%clear%" drops everything up to and including it. The working directory is the program's
// folder; the arguments are the command line's tokens after the first. withArguments false
// leaves them out (the installation check needs only the program).
Start game(const QString &installDirectory, const QString &gameExe, const QString &savePath,
           bool withArguments = true);

// text without its line breaks ("\n" and "\r"), which the catalogue's paths may carry.
QString withoutLineBreaks(QString text);

// A path in this system's separators: "\" becomes "/" except on Windows, where "/" becomes "\".
QString nativePath(QString path);

} // namespace GameCommand
