#include "crashrun.h"

#include "library/gamerecord.h"
#include "mainwindow/settingsstore.h"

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
    m_seeder = m_bed.seed(gameId, QStringLiteral("127.0.6.1"), m_options.seederRate);
    if (m_seeder < 0)
        return QStringLiteral("the seeder did not start");
    QDir().mkpath(workFolder());
    QDir().mkpath(gameFolder());
    QDir().mkpath(root + QStringLiteral("/runtime"));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return m_desktop.start(true);
}

QString CrashRun::startAndSignIn()
{
    kill();
    m_output.clear();
    m_client = std::make_unique<QProcess>();
    QProcessEnvironment env = m_desktop.environment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root + QStringLiteral("/runtime"));
    // No session bus: no keyring, the password is typed at each sign-in.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/corvane-bus"));
    env.insert(QStringLiteral("CORVANE_RESUME_DATA_SECONDS"), QString::number(m_options.resumeDataSeconds));
    m_client->setProcessEnvironment(env);
    m_client->setWorkingDirectory(workFolder());
    m_client->setProcessChannelMode(QProcess::MergedChannels);
    m_client->start(QStringLiteral(BINARY_DIR "/bin/" CLIENT_FILE_NAME), {});
    if (!m_client->waitForStarted(patience))
        return QStringLiteral("the client did not start");
    const QString window =
        m_desktop.waitForWindow(m_client->processId(), QStringLiteral("Vyx Downloader"), m_client.get());
    if (window.isEmpty())
        return QStringLiteral("no window: ") + output();
    QTest::qWait(1000);
    // As a person does it: the e-mail field, the password field, Enter.
    m_desktop.click(window, QPoint(165, 156));
    m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a")});
    m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                              QStringLiteral("20"), email});
    m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Tab")});
    m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a")});
    m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                              QStringLiteral("20"), password});
    signInClock.start();
    m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    // Signed in once the shop has answered with the library: the window grows past the form.
    QDeadlineTimer deadline(patience);
    while (!deadline.hasExpired() && m_client->state() == QProcess::Running) {
        if (m_desktop.geometry(window).width() > 350)
            return QString();
        QTest::qWait(100);
    }
    m_desktop.grab(QStringLiteral("root"), m_root + QStringLiteral("/signin-failed.png"));
    return QStringLiteral("not signed in (screen in signin-failed.png): ") + output();
}

QString CrashRun::output()
{
    if (m_client)
        m_output += m_client->readAll();
    return QString::fromLocal8Bit(m_output);
}

QStringList CrashRun::lines(const QString &prefix)
{
    QStringList found;
    const QStringList all = output().split(QLatin1Char('\n'));
    for (const QString &line : all) {
        if (line.startsWith(prefix))
            found << line.mid(prefix.size()).trimmed();
    }
    return found;
}

void CrashRun::kill()
{
    if (!m_client)
        return;
    output();
    if (m_client->state() != QProcess::NotRunning) {
        m_client->kill();
        m_client->waitForFinished(patience);
    }
    output();
}

void CrashRun::forgetClient(int resumeDataSeconds)
{
    kill();
    m_options.resumeDataSeconds = resumeDataSeconds;
    QFile::remove(SettingsStore().fileName());
    for (const QString &folder : {workFolder(), gameFolder()}) {
        QDir(folder).removeRecursively();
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
    if (!torrent.open(QIODevice::ReadOnly))
        return 0;
    return bencodedValue(torrent.readAll(), "piece length").toLongLong();
}

qint64 CrashRun::bytesOnDisk() const
{
    struct stat st {};
    if (::stat(QFile::encodeName(gameFile()).constData(), &st) != 0)
        return 0;
    return qint64(st.st_blocks) * 512;
}

bool CrashRun::dropGameFromCache() const
{
    const int fd = ::open(QFile::encodeName(gameFile()).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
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
    if (finished.isEmpty())
        return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(": (\\d+) bytes downloaded")).match(finished.last());
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

bool CrashRun::waitForFinish(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && m_client && m_client->state() == QProcess::Running) {
        if (downloadedThisRun() >= 0)
            return true;
        QTest::qWait(200);
    }
    return downloadedThisRun() >= 0;
}
