#pragma once

#include <QSaveFile>
#include <QString>

// Writes a new client program into a file of its own beside the old one. The old program is
// replaced only by commit(), in one rename; a writer that fails, is discarded or is dropped
// leaves the old program whole and nothing else behind.
class ProgramWriter
{
public:
    explicit ProgramWriter(const QString &targetPath);

    bool open();
    // Appends; false once any write has failed (a full disk, a file-size limit).
    bool write(const char *data, qint64 size);
    // Gives the program its permissions and puts it in place of the old one.
    bool commit();
    // Drops what was written; the old program stays as it was.
    void discard();

    qint64 written() const { return bytesWritten; }
    QString errorText() const;

private:
    void startWriteBack();

    QString target;
    QSaveFile file;
    qint64 bytesWritten = 0;
    qint64 writeBackFrom = 0;
    bool failed = false;
};
