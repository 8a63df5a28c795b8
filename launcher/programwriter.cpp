#include "programwriter.h"

#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace {

// How much written data may wait in the page cache before the kernel is asked to start
// writing it out.
constexpr qint64 writeBackStep = 8 << 20;

// A new program gets rwxr-xr-x; an old one keeps its permissions, plus execute for whoever
// may read it, so the replaced client still starts.
QFileDevice::Permissions programPermissions(const QString &target)
{
    const QFileInfo old(target);
    if (!old.exists()) {
        return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                | QFileDevice::ExeOther;
    }
    QFileDevice::Permissions permissions = old.permissions() | QFileDevice::ExeOwner;
    if (permissions & QFileDevice::ReadGroup)
        permissions |= QFileDevice::ExeGroup;
    if (permissions & QFileDevice::ReadOther)
        permissions |= QFileDevice::ExeOther;
    permissions &= ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    return permissions;
}

} // namespace

ProgramWriter::ProgramWriter(const QString &targetPath)
    : target(targetPath)
    , file(targetPath)
{
}

bool ProgramWriter::open()
{
    failed = !file.open(QIODevice::WriteOnly);
    return !failed;
}

bool ProgramWriter::write(const char *data, qint64 size)
{
    if (failed || !file.isOpen())
        return false;
    if (file.write(data, size) != size) {
        failed = true;
        return false;
    }
    bytesWritten += size;
    if (bytesWritten - writeBackFrom >= writeBackStep)
        startWriteBack();
    return true;
}

// The commit waits until the whole program is on the disk; writing it out while it still
// downloads leaves that wait only the last few megabytes.
void ProgramWriter::startWriteBack()
{
#ifdef Q_OS_LINUX
    if (!file.flush()) {
        failed = true;
        return;
    }
    ::sync_file_range(file.handle(), writeBackFrom, bytesWritten - writeBackFrom, SYNC_FILE_RANGE_WRITE);
#endif
    writeBackFrom = bytesWritten;
}

bool ProgramWriter::commit()
{
    if (failed || !file.isOpen())
        return false;
    if (!file.setPermissions(programPermissions(target))) {
        failed = true;
        file.cancelWriting();
        return false;
    }
    failed = !file.commit();
    return !failed;
}

void ProgramWriter::discard()
{
    if (!file.isOpen())
        return;
    file.cancelWriting();
    // A cancelled save file removes what it wrote when it is closed.
    file.commit();
}

QString ProgramWriter::errorText() const
{
    return QStringLiteral("Cannot write %1: %2").arg(target, file.errorString());
}
