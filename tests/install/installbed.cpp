/*
 * Builds the surroundings the installer tests run in: files that pass for Windows programs, a bare
 * Wine prefix, and shell scripts that take the place of the real commands. A test hands the script
 * paths on through commands(), runs the code under test, then reads the calls back from one shared
 * log. Test and scripts talk through small files in one folder, so an exit code or a hold can
 * still change while a script runs. BoxWatch closes message boxes from a timer while the test is
 * blocked in them.
 */
#include "installbed.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>

// True only when every byte was accepted; an empty text succeeds, as 0 written equals size 0. The
// result of mkpath() is not needed, because open() fails without the folder.
bool writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

bool writeScript(const QString &path, const QString &body)
{
    return writeText(path, "#!/bin/sh\n" + body.toUtf8())
           && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool writeWindowsProgram(const QString &path, const QString &body, int bits)
{
    QByteArray header(0x40, '\0');
    header[0] = 'M';
    header[1] = 'Z';
    header[0x3c] = 0x40; // the PE header follows the DOS header
    // The explicit length keeps the two NUL bytes, at which a plain literal would end.
    header += QByteArray("PE\0\0", 4);
    // The machine type, low byte first: 0x014c or 0x8664. Any bits value other than 32 gives the
    // second.
    header += bits == 32 ? QByteArray("\x4c\x01", 2) : QByteArray("\x64\x86", 2);
    return writeText(path, header + "\n#script\n" + body.toUtf8())
           && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The quoted 'REG' keeps the shell from touching backslashes and dollar signs. Only the value's
// backslashes are doubled, C:\Games becoming C:\\Games, while the key keeps single ones so that
// its section line equals the key given to "reg export".
QString serverRegistryWrite(const QString &keyPath, const QString &valueName, const QString &windowsText)
{
    QString escaped = windowsText;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QStringLiteral("cat >> \"$WINEPREFIX/live.reg\" <<'REG'\n[%1]\n\"%2\"=\"%3\"\nREG\n")
        .arg(keyPath, valueName, escaped);
}

// The file is made executable so that its contents, not its permissions, are what the kernel
// refuses. The literal is split after \x7f because the E would be read as another hex digit.
bool writeUnstartableProgram(const QString &path)
{
    // The start of a 32-bit ELF program: a kernel that cannot run one refuses it as it refuses
    // this (no kernel runs a program that stops after its first bytes).
    return writeText(path, QByteArray("\x7f" "ELF\x01\x01\x01", 7) + QByteArray(9, '\0'))
           && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The folders come first, since the links are made inside dosdevices. A second call on the same
// prefix returns false, as link() does not replace an existing name.
bool makePrefix(const QString &prefix)
{
    return QDir().mkpath(prefix + QStringLiteral("/dosdevices"))
           && QDir().mkpath(prefix + QStringLiteral("/drive_c"))
           && QFile::link(QStringLiteral("../drive_c"), prefix + QStringLiteral("/dosdevices/c:"))
           && QFile::link(QStringLiteral("/"), prefix + QStringLiteral("/dosdevices/z:"));
}

StandIns::StandIns(const QString &folder) : m_folder(folder)
{
    QDir().mkpath(folder);
    const QString log = QStringLiteral("log='%1'\n").arg(logPath());
    // Shared ending of the scripts that can be held. The code file is read after the wait, so a
    // test may set the exit code while the script is held.
    auto tail = [&](const QString &name) {
        return QStringLiteral("while [ -f '%1/%2.hold' ]; do sleep 0.05; done\n"
                              "code=0; [ -f '%1/%2.code' ] && code=$(cat '%1/%2.code')\n"
                              "exit $code\n")
            .arg(folder, name);
    };
    for (const QString loader : {QStringLiteral("wine"), QStringLiteral("wine64")}) {
        // The key reaches awk through the environment, where its backslashes are not taken as
        // escapes; sections match without regard to case. The target path Z:\tmp\a.reg becomes
        // /tmp/a.reg. The final exec keeps the process id, so the exit code or the killing signal
        // of the program's script is the loader's own.
        writeScript(folder + QLatin1Char('/') + loader,
                    log + QStringLiteral("[ \"$1\" = --version ] && { echo wine-stand-in; exit 0; }\n"
                                         "{ printf '%1'; for a in \"$@\"; do printf ' [%s]' \"$a\"; done\n"
                                         "  printf ' cwd=[%s] prefix=[%s] overrides=[%s] ppid=[%s]\\n' "
                                         "\"$PWD\" \"$WINEPREFIX\" \"$WINEDLLOVERRIDES\" \"$PPID\"; } >> \"$log\"\n"
                                         "if [ \"$1\" = reg ] && [ \"$2\" = export ]; then\n"
                                         "  out=$(printf '%s' \"$4\" | sed 's/^Z://; s/\\\\/\\//g')\n"
                                         "  K=\"[$3]\" awk 'BEGIN { k = tolower(ENVIRON[\"K\"]) } "
                                         "/^\\[/ { on = (tolower($0) == k) } on' \"$WINEPREFIX/live.reg\" > \"$out\" 2>/dev/null\n"
                                         "  [ -s \"$out\" ] && exit 0\n"
                                         "  echo 'reg: Unable to find the specified registry key' >&2; exit 1\n"
                                         "fi\n"
                                         "program=$1; shift\n"
                                         "exec /bin/sh -c \"$(sed '1,/^#script$/d' \"$program\")\" \"$program\" \"$@\"\n")
                        .arg(loader));
    }
    for (const QString name : {QStringLiteral("hdiutil"), QStringLiteral("open")}) {
        writeScript(folder + QLatin1Char('/') + name,
                    log + QStringLiteral("{ printf '%1'; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; "
                                         "printf '\\n'; } >> \"$log\"\n").arg(name)
                        + tail(name));
    }
    // The first wait stands before the dump, so dump.txt can be written while the script is held.
    // A missing dump prints nothing and leaves the exit code alone.
    writeScript(folder + QStringLiteral("/lsregister"),
                log + QStringLiteral("printf 'lsregister %s\\n' \"$*\" >> \"$log\"\n")
                    + QStringLiteral("while [ -f '%1/lsregister.hold' ]; do sleep 0.05; done\n"
                                     "cat '%1/dump.txt' 2>/dev/null\n")
                          .arg(folder)
                    + tail(QStringLiteral("lsregister")));
}

InstallCommands StandIns::commands() const
{
    InstallCommands commands;
    commands.wine = m_folder + QStringLiteral("/wine");
    commands.wine64 = m_folder + QStringLiteral("/wine64");
    commands.hdiutil = m_folder + QStringLiteral("/hdiutil");
    commands.open = m_folder + QStringLiteral("/open");
    commands.lsregister = m_folder + QStringLiteral("/lsregister");
    return commands;
}

// Read afresh on each call, so a test can poll it. Before the first logged call there is no file,
// and the list is empty.
QStringList StandIns::log() const
{
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The blank after the word keeps "wine" from matching the lines of "wine64".
QStringList StandIns::lines(const QString &word) const
{
    QStringList found;
    for (const QString &line : log()) {
        if (line.startsWith(word + QLatin1Char(' ')) || line == word)
            found << line;
    }
    return found;
}

// Stays in force until it is set again. The two Wine loaders do not read it: they end as their
// program ends.
void StandIns::setExitCode(const QString &name, int code) const
{
    writeText(m_folder + QLatin1Char('/') + name + QStringLiteral(".code"), QByteArray::number(code));
}

void StandIns::hold(const QString &name) const
{
    writeText(m_folder + QLatin1Char('/') + name + QStringLiteral(".hold"), QByteArray());
}

void StandIns::release(const QString &name) const
{
    QFile::remove(m_folder + QLatin1Char('/') + name + QStringLiteral(".hold"));
}

// A modal box runs an event loop of its own, in which this timer still fires. The watch must
// therefore exist before the call that opens the box.
BoxWatch::BoxWatch()
{
    connect(&m_timer, &QTimer::timeout, this, &BoxWatch::look);
    m_timer.start(20);
}

// Everything is copied before the click, which closes the box. A closed box is no longer visible,
// so the next tick does not count it again.
void BoxWatch::look()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    ++count;
    title = box->windowTitle();
    text = box->text();
    objectName = box->objectName();
    format = box->textFormat();
    buttons.clear();
    for (QAbstractButton *button : box->buttons())
        buttons << QString(button->text()).remove(QLatin1Char('&'));
    // A box without an OK button is rejected, so that it cannot block the test for ever.
    box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
}
