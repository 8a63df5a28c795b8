#include "windowsprogram.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace WindowsProgram {

namespace {

constexpr qint64 dosHeaderSize = 64;
constexpr qint64 peOffsetField = 0x3c;
// The PE signature sits within the file's first few kilobytes in every linker's output; a
// larger offset is a file that only begins like a program.
constexpr quint32 maxPeOffset = 64 * 1024;

// Only a regular file is opened: the path comes from the catalogue, and reading a FIFO, a
// terminal or a device would wait for ever (or do what opening that device does).
bool openRegular(QFile &file)
{
#ifdef Q_OS_UNIX
    struct stat info;
    const QByteArray name = QFile::encodeName(file.fileName());
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Swapped for something else between the look and the opening: the descriptor itself is
    // looked at, and it never waits for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    return file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
#else
    return QFileInfo(file.fileName()).isFile() && file.open(QIODevice::ReadOnly);
#endif
}

} // namespace

Kind kindOf(const QString &path)
{
    QFile file(path);
    if (!openRegular(file))
        return Kind::NotWindows;
    const QByteArray dos = file.read(dosHeaderSize);
    if (dos.size() < dosHeaderSize || !dos.startsWith("MZ"))
        return Kind::NotWindows;
    const quint32 peOffset = qFromLittleEndian<quint32>(dos.constData() + peOffsetField);
    if (peOffset < 4 || peOffset > maxPeOffset || !file.seek(peOffset))
        return Kind::NotWindows;
    const QByteArray pe = file.read(6);
    if (pe.size() < 6 || !pe.startsWith(QByteArray("PE\0\0", 4)))
        return Kind::NotWindows;
    switch (qFromLittleEndian<quint16>(pe.constData() + 4)) {
    case 0x014c:
        return Kind::X86;
    case 0x8664:
        return Kind::X64;
    default:
        return Kind::OtherCpu;
    }
}

QString describe(Kind kind)
{
    switch (kind) {
    case Kind::X86:
        return QStringLiteral("i386");
    case Kind::X64:
        return QStringLiteral("x86-64");
    case Kind::OtherCpu:
        return QStringLiteral("other processor");
    case Kind::NotWindows:
        break;
    }
    return QStringLiteral("not a Windows program");
}

} // namespace WindowsProgram
