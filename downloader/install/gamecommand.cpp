/*
 * Turns catalogue and registry strings into program paths, working directories and argument lists
 * by string work alone; nothing here looks at the disk or starts a program. In game(), program and
 * arguments come from the same command line, after its placeholder is replaced. nativePath() is a
 * separate last step for callers, since the other results are joined with backslashes on every
 * system.
 */
#include "gamecommand.h"

#include <QDir>
#include <QRegularExpression>

namespace GameCommand {

namespace {

qsizetype lastSeparator(const QString &path)
{
    // A missing separator counts as -1, so the result is -1 only when the path has neither.
    return qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
}

} // namespace

QString withoutLineBreaks(QString text)
{
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    return text;
}

Start installer(const QString &savePath, const QString &setupPath)
{
    Start start;
    start.program = savePath + QLatin1Char('\\') + withoutLineBreaks(setupPath);
    start.workingDirectory =
        start.program.left(start.program.lastIndexOf(QLatin1Char('\\'))) + QLatin1Char('\\');
    start.program.replace(QLatin1Char('/'), QLatin1Char('\\'));
    start.arguments = QStringList{QString()};
    return start;
}

QString installerDirectory(const QString &savePath, const QString &setupPath)
{
    const QString setup = withoutLineBreaks(setupPath);
    const qsizetype separator = lastSeparator(setup);
    if (separator < 0)
        return savePath;
    return savePath + QLatin1Char('\\') + setup.left(separator);
}

QStringList tokens(const QString &commandLine)
{
    // The quoted form is tried first, so "a b" stays one token; a quote inside a run does not
    // group: x"a b" yields xa and b.
    static const QRegularExpression token(QStringLiteral("\"([^\"]*)\"|([^\\s]+)"));
    QStringList list;
    for (const QRegularExpressionMatch &match : token.globalMatch(commandLine))
        list.append(match.captured(0).remove(QLatin1Char('"')));
    return list;
}

Start game(const QString &installDirectory, const QString &gameExe, const QString &savePath,
           bool withArguments)
{
    const QString directory = QString(installDirectory).remove(QLatin1Char('"'));
    const QString commandLine = QString(gameExe).replace(QStringLiteral("%download_dir%"), savePath);

    Start start;
    if (withArguments) {
        start.arguments = tokens(commandLine);
        if (!start.arguments.isEmpty())
            start.arguments.removeFirst();
    }

    // Cutting at ".exe" keeps the blanks of an unquoted path. The search is case-sensitive, so
    // "GAME.EXE -w" goes by its first token.
    const qsizetype exe = commandLine.indexOf(QLatin1String(".exe"));
    const QString programPart = exe >= 0
                                    ? commandLine.left(exe + 4).remove(QLatin1Char('"'))
                                    : tokens(commandLine).value(0);
    start.program = directory + QLatin1Char('\\') + programPart;
    start.program.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    // Needs the joined path: "C:\G\%clear%D:\x\a.exe" becomes "D:\x\a.exe", which lets a value
    // leave the install directory.
    const QString clear = QStringLiteral("%clear%");
    if (const qsizetype at = start.program.indexOf(clear); at >= 0)
        start.program.remove(0, at + clear.size());

    const qsizetype separator = lastSeparator(start.program);
    if (separator >= 0)
        start.workingDirectory = start.program.left(separator) + QLatin1Char('\\');
    return start;
}

QString nativePath(QString path)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path);
#else
    // toNativeSeparators() leaves backslashes alone outside Windows, so they are replaced by hand.
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
#endif
}

} // namespace GameCommand
