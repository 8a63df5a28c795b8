/*
 * Keeps a shop, a seeder and a display running while the client is started, killed and started
 * again, and measures what each run left on disk or downloaded. The setup must succeed first,
 * because it creates the ClientRun that signing in uses. Between runs the client's state is either
 * wiped or edited in the saved library so that the next sign-in continues the download. Progress
 * is read from the client's printed lines and from the game file itself.
 */
#include "crashrun.h"

#include "library/gamerecord.h"
#include "settings/settingsstore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CrashRun::~CrashRun()
{
    kill();
    // Still -1 when setup failed before the seeder was up.
    if (m_seeder >= 0)
        m_bed.stopSeeder(m_seeder);
    m_bed.shop().stop();
}

QString CrashRun::setUp(const QString &root)
{
    m_root = root;
    QString error;
    if (!m_bed.setUp(root, &error, false))
        return error;
    if (!m_bed.addGame(gameId, QStringLiteral("Duża Gra"),
                       {{QStringLiteral("Duza Gra/dane.bin"), m_options.gameSize}}, 77, &error))
        return error;
    m_bed.writeCatalogue({}, {gameId});
    m_bed.shop().writeAccounts(QJsonArray{
        DemoShop::account(email, password, 1001, {gameId}, DemoShop::demoLimits())});
    if (!m_bed.shop().start(&error))
        return error;
    // With the defaults, 256 MiB at 8 MiB/s take about 32 seconds, which leaves time to kill the
    // client midway.
    m_seeder = m_bed.seed(gameId, QStringLiteral("127.0.6.1"), m_options.seederRate);
    if (m_seeder < 0)
        return QStringLiteral("the seeder did not start");
    QDir().mkpath(workFolder());
    QDir().mkpath(gameFolder());
    QDir().mkpath(root + QStringLiteral("/runtime"));
    // XDG_RUNTIME_DIR must be accessible to its owner alone, and mkpath leaves the mode to the
    // umask.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_run = std::make_unique<ClientRun>(m_desktop, workFolder(), root);
    return m_desktop.start(true);
}

QString CrashRun::startAndSignIn()
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root + QStringLiteral("/runtime"));
    // No session bus: no keyring, the password is typed at each sign-in.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/corvane-bus"));
    env.insert(QStringLiteral("CORVANE_RESUME_DATA_SECONDS"), QString::number(m_options.resumeDataSeconds));
    return m_run->startAndSignIn(env, email, password);
}

void CrashRun::forgetClient(int resumeDataSeconds)
{
    // The client goes first, so that it cannot write files back after they are removed.
    kill();
    m_options.resumeDataSeconds = resumeDataSeconds;
    QFile::remove(SettingsStore().fileName());
    for (const QString &folder : {workFolder(), gameFolder()}) {
        QDir(folder).removeRecursively();
        // The work folder has to exist again, as QProcess cannot start a program in a missing
        // directory.
        QDir().mkpath(folder);
    }
}

QString CrashRun::markGameAsDownloading()
{
    SettingsStore store;
    const StoredOptions options = store.readOptions();
    QList<SavedGame> library = store.readLibrary();
    bool found = false;
    for (SavedGame &saved : library) {
        // Matched by title; without a match nothing is saved.
        if (saved.record.gameTitle != game().title)
            continue;
        saved.record.savePath = gameFolder();
        saved.record.torrentName = game().name;
        saved.record.isDownloaded = false;
        found = true;
    }
    if (!found)
        return QStringLiteral("the game is not in the saved library");
    store.save(options, library);
    return QString();
}

QString CrashRun::gameFile() const
{
    return gameFolder() + QLatin1Char('/') + game().files.first();
}

qint64 CrashRun::pieceLength() const
{
    QFile torrent(game().torrentFile);
    // 0 stands for an unknown length, so check it before dividing.
    if (!torrent.open(QIODevice::ReadOnly))
        return 0;
    return bencodedValue(torrent.readAll(), "piece length").toLongLong();
}

qint64 CrashRun::bytesOnDisk() const
{
    struct stat st {};
    if (::stat(QFile::encodeName(gameFile()).constData(), &st) != 0)
        return 0;
    // st_blocks counts units of 512 bytes whatever the file system's block size: 2048 blocks are 1
    // MiB. Holes not yet written add nothing.
    return qint64(st.st_blocks) * 512;
}

bool CrashRun::dropGameFromCache() const
{
    const int fd = ::open(QFile::encodeName(gameFile()).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Synced first because POSIX_FADV_DONTNEED leaves dirty pages in the cache. A length of 0
    // means up to the end of the file.
    const bool dropped = ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return dropped;
}

QString CrashRun::resumeFile() const
{
    QDirIterator it(workFolder() + QStringLiteral("/cache"), {QStringLiteral("*.fastresume")},
                    QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

qint64 CrashRun::downloadedThisRun()
{
    const QStringList finished = lines(QStringLiteral("Torrent finished: "));
    // -1 keeps "not finished" apart from 0, a finish that needed no new bytes.
    if (finished.isEmpty())
        return -1;
    // The last line wins if there are several; one ending in ": 1048576 bytes downloaded" gives
    // 1048576.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(": (\\d+) bytes downloaded")).match(finished.last());
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

bool CrashRun::waitForFinish(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && client() && client()->state() == QProcess::Running) {
        if (downloadedThisRun() >= 0)
            return true;
        QTest::qWait(200);
    }
    // Looks once more, since the line may have arrived during the last wait or just before the
    // client exited.
    return downloadedThisRun() >= 0;
}
