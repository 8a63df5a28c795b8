#include "windowsprogram.h"

#include <QFile>
#include <QtEndian>

namespace WindowsProgram {

namespace {

constexpr qint64 dosHeaderSize = 64;
constexpr qint64 peOffsetField = 0x3c;
// The PE signature sits within the file's first few kilobytes in every linker's output; a
// larger offset is a file that only begins like a program.
constexpr quint32 maxPeOffset = 64 * 1024;

} // namespace

Kind kindOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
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
