// Which state a torrent is in for its entry, the transfer figures, the settings panel's figures
// and where resume files go.
#include "torrent/resumefile.h"
#include "torrent/sessionfigures.h"
#include "torrent/torrentdisplay.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Qt Test runs the private slots as tests and uses a slot ending in _data as the table of rows for
// the slot named without that ending. No tracker, seeder or session is needed here: the tests hand
// values to the functions and compare what comes back, and the resume file tests write into
// temporary directories.
class TstTorrentDisplay : public QObject {
    Q_OBJECT
private slots:
    void speed_data();
    void speed();
    void remainingTime_data();
    void remainingTime();
    void stateOfStatus_data();
    void stateOfStatus();
    void figuresBetweenSamples();
    void panelTexts();
    void resumeFileStaysInAccountDir_data();
    void resumeFileStaysInAccountDir();
    void sameNameGetsOneFileEach();
    void resumeFileWriteReplacesWhole();
};

// Units are steps of 1024, but the change to MB happens above 1000 kB/s, not at 1024. So 1024000 /
// 1024 is exactly 1000.0 and stays kB, while one byte more is shown as 0.98 MB rounded to 1.0.
// Likewise 1500000 / 1024 / 1024 = 1.43 gives "1.4 MB/s".
void TstTorrentDisplay::speed_data()
{
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<QString>("text");
    QTest::newRow("1 500 000") << qint64(1500000) << "1.4 MB/s";
    QTest::newRow("1 000 000") << qint64(1000000) << "976.6 kB/s";
    QTest::newRow("zero") << qint64(0) << "0.0 kB/s";
    QTest::newRow("exactly 1000 kB/s stays kB") << qint64(1024000) << "1000.0 kB/s";
    QTest::newRow("just above 1000 kB/s") << qint64(1024001) << "1.0 MB/s";
    QTest::newRow("100 MB/s") << qint64(100) * 1024 * 1024 << "100.0 MB/s";
}

void TstTorrentDisplay::speed()
{
    QFETCH(qint64, rate);
    QFETCH(QString, text);
    QCOMPARE(TorrentDisplay::speed(rate), text);
}

// The expected texts fit a division by rate + 1, with the fraction dropped. That is why the rates
// here are one below a round number: 3600000000 / (999999 + 1) = 3600 s, which is "1:00:00".
void TstTorrentDisplay::remainingTime_data()
{
    QTest::addColumn<qint64>("wanted");
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<QString>("text");
    QTest::newRow("one hour") << qint64(3600000000) << qint64(0) << qint64(999999) << "1:00:00";
    // Without a rate the text is empty, not the 1000 seconds that dividing by 0 + 1 would give.
    QTest::newRow("no rate, no time") << qint64(1000) << qint64(0) << qint64(0) << "";
    // This row tells the divisor apart: 366100 bytes left over 100 are 3661 s, or 1:01:01, while
    // over 99 they would be 3697 s, or 1:01:37.
    QTest::newRow("1:01:01") << qint64(3661 * 100 + 50) << qint64(50) << qint64(99) << "1:01:01";
    QTest::newRow("100 hours") << qint64(360000) * 1000 << qint64(0) << qint64(999) << "100:00:00";
    QTest::newRow("under a second") << qint64(10) << qint64(0) << qint64(100) << "0:00:00";
    // 2^40 / 2 = 549755813888 s, that is 152709948 hours and 1088 s, which are 18:08. Both the
    // seconds and the byte count would overflow a 32-bit integer.
    QTest::newRow("beyond 32 bits") << (qint64(1) << 40) << qint64(0) << qint64(1) << "152709948:18:08";
    // The remainder is negative here and must be shown as zero time.
    QTest::newRow("done beyond wanted") << qint64(10) << qint64(20) << qint64(5) << "0:00:00";
}

void TstTorrentDisplay::remainingTime()
{
    QFETCH(qint64, wanted);
    QFETCH(qint64, done);
    QFETCH(qint64, rate);
    QFETCH(QString, text);
    QCOMPARE(TorrentDisplay::remainingTime(wanted, done, rate), text);
}

// QFETCH and addColumn carry these enums in table columns by their meta type, so both declarations
// must stand before the first use below.
Q_DECLARE_METATYPE(TorrentState)
Q_DECLARE_METATYPE(TorrentDisplayState)

void TstTorrentDisplay::stateOfStatus_data()
{
    // The two flags are read together. Paused with autoManaged means that the library holds the
    // torrent in its queue, shown as Queued; paused without it means that the user stopped it,
    // shown as Paused. A seeding torrent is Completed either way.
    QTest::addColumn<TorrentState>("state");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<bool>("autoManaged");
    QTest::addColumn<TorrentDisplayState>("shown");

    using S = TorrentState;
    using D = TorrentDisplayState;
    QTest::newRow("checking") << S::CheckingFiles << false << false << D::Checking;
    QTest::newRow("waiting for its check") << S::CheckingFiles << true << true << D::Queued;
    // Its resume data no longer matched the files, and the user had paused it: he can resume it.
    QTest::newRow("paused by the user, check due") << S::CheckingFiles << true << false << D::Paused;
    QTest::newRow("old queued state") << S::QueuedForChecking << false << false << D::Queued;
    QTest::newRow("downloading") << S::Downloading << false << false << D::Downloading;
    QTest::newRow("downloading, auto-managed") << S::Downloading << false << true << D::Downloading;
    QTest::newRow("paused by the user") << S::Downloading << true << false << D::Paused;
    QTest::newRow("held in the library's queue") << S::Downloading << true << true << D::Queued;
    QTest::newRow("seeding") << S::Seeding << false << false << D::Completed;
    QTest::newRow("seeding, paused") << S::Seeding << true << false << D::Completed;
    // Unchanged tells the entry to keep what it shows, so these passing states do not make it
    // flicker to something else.
    for (S s : {S::DownloadingMetadata, S::Finished, S::Allocating, S::CheckingResumeData})
        QTest::addRow("state %d keeps the display", int(s)) << s << false << false << D::Unchanged;
}

void TstTorrentDisplay::stateOfStatus()
{
    QFETCH(TorrentState, state);
    QFETCH(bool, paused);
    QFETCH(bool, autoManaged);
    TorrentStatus st;
    st.state = state;
    st.paused = paused;
    st.autoManaged = autoManaged;
    QTEST(TorrentDisplay::displayState(st), "shown");
    // Any error of the library wins over the state.
    st.error = QStringLiteral("Not a directory: game/a.bin");
    QCOMPARE(TorrentDisplay::displayState(st), TorrentDisplayState::Failed);
}

// The samples lie 500 ms apart, so each difference doubles to a rate per second: 2048 bytes
// received become 4096, the 512 bytes of IP overhead become 1024, and the total is 5120. Counts
// are taken from the later sample as they are, and peersConnected feeds both numPeers and
// numConnections.
void TstTorrentDisplay::figuresBetweenSamples()
{
    SessionCounters before;
    before.atMs = 10000;
    before.recvBytes = 1000;
    before.recvPayloadBytes = 800;
    before.recvIpOverheadBytes = 100;
    before.sentBytes = 50;
    before.dhtBytesIn = 7;
    SessionCounters after = before;
    after.atMs = 10500;
    after.recvBytes = 1000 + 2048;
    after.recvPayloadBytes = 800 + 1024;
    after.recvIpOverheadBytes = 100 + 512;
    after.dhtBytesIn = 7 + 256;
    after.peersConnected = 3;
    after.uploadsUnchoked = 1;

    const SessionFigures f = SessionFigures::between(before, after);
    QCOMPARE(f.downloadRate, (2048.0 + 512.0) * 2);  // all traffic includes the IP overhead
    QCOMPARE(f.payloadDownloadRate, 2048.0);
    QCOMPARE(f.ipOverheadDownloadRate, 1024.0);
    QCOMPARE(f.dhtDownloadRate, 512.0);
    QCOMPARE(f.uploadRate, 0.0);
    QCOMPARE(f.numPeers, 3);
    QCOMPARE(f.numConnections, 3);
    QCOMPARE(f.numUploads, 1);

    // No earlier sample, no time between, or a counter that went back: counts but no rates.
    SessionCounters none;
    QCOMPARE(SessionFigures::between(none, after).downloadRate, 0.0);
    QCOMPARE(SessionFigures::between(none, after).numPeers, 3);
    QCOMPARE(SessionFigures::between(after, after).downloadRate, 0.0);
    SessionCounters restarted = after;
    // Time does move on by 500 ms here, so only the counter that fell from 3048 to 10 can be the
    // reason for the zero rate. Without that rule the rate would be negative.
    restarted.atMs = 11000;
    restarted.recvBytes = 10;
    QCOMPARE(SessionFigures::between(after, restarted).downloadRate, 0.0);
}

// Rates are divided by 1024 and printed with two decimals, so 10 bytes/s appear as 0.01. Unlike
// TorrentDisplay::speed() the unit stays KB/s at any size: 1024 * 1024 is "1024.00KB/s". The two
// spaces before each line break belong to the expected text.
void TstTorrentDisplay::panelTexts()
{
    SessionFigures f;
    f.uploadRate = 2048;
    f.payloadUploadRate = 1024;
    f.ipOverheadUploadRate = 512;
    f.dhtUploadRate = 0;
    f.trackerUploadRate = 10;
    QCOMPARE(f.uploadText(),
             QStringLiteral("all: 2.00KB/s payload_upload_rate: 1.00KB/s  \n"
                            "ip_overhead_upload_rate: 0.50KB/s dht_upload_rate: 0.00KB/s  \n"
                            "tracker_upload_rate: 0.01KB/s"));
    f.downloadRate = 1536;
    f.dhtDownloadRate = 1024 * 1024;
    QCOMPARE(f.downloadText(),
             QStringLiteral("all: 1.50KB/s payload_download_rate: 0.00KB/s  \n"
                            "ip_overhead_download_rate: 0.00KB/s dht_download_rate: 1024.00KB/s  \n"
                            "tracker_download_rate: 0.00KB/s"));
}

void TstTorrentDisplay::resumeFileStaysInAccountDir_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("legacyFileName");
    // The current naming appends a dash, the 20 bytes of the info-hash as 40 hex digits and the
    // extension. The older naming has the name and the extension only.
    const QString h = QStringLiteral("-0102030405060708090a0b0c0d0e0f1011121314.fastresume");
    QTest::newRow("plain") << "Gra 1.0" << "Gra 1.0" + h << "Gra 1.0.fastresume";
    QTest::newRow("not yet known") << "" << h << ".fastresume";
    QTest::newRow("non-ASCII kept") << "Żółć – gra" << "Żółć – gra" + h << "Żółć – gra.fastresume";
    // The older naming needs no replacement here: ".." and ".fastresume" join to "...fastresume",
    // which is an ordinary file name and no longer the parent directory.
    QTest::newRow("parent") << ".." << ".." + h << "...fastresume";
    QTest::newRow("climbing slashes") << "../../etc/passwd" << ".._.._etc_passwd" + h
                                      << ".._.._etc_passwd.fastresume";
    QTest::newRow("backslashes") << "..\\..\\x" << ".._.._x" + h << ".._.._x.fastresume";
    QTest::newRow("absolute") << "/tmp/x" << "_tmp_x" + h << "_tmp_x.fastresume";
    // Each control character becomes one underscore, so the two at the end leave two.
    QTest::newRow("control characters") << QStringLiteral("a\nb\tc\x01\x7f") << "a_b_c__" + h
                                        << "a_b_c__.fastresume";
    QTest::newRow("C1 control") << QStringLiteral("a") + QChar(0x85) << "a_" + h << "a_.fastresume";
    // Safe on Windows too: no stream after a colon, no device name.
    QTest::newRow("colon") << "Gra: Edycja" << "Gra_ Edycja" + h << "Gra: Edycja.fastresume";
    // Windows takes CON as a device even with an extension, so the current naming puts an
    // underscore in front. The older naming keeps such names, and colons, as they are: it has to
    // match files that already exist.
    QTest::newRow("device name") << "CON.gra" << "_CON.gra" + h << "CON.gra.fastresume";
}

void TstTorrentDisplay::resumeFileStaysInAccountDir()
{
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    QFETCH(QString, legacyFileName);
    const QByteArray hash = QByteArray::fromHex("0102030405060708090a0b0c0d0e0f1011121314");
    QTemporaryDir root;
    const QString account = root.path() + QStringLiteral("/cache/a_b_pl");
    QVERIFY(QDir().mkpath(account));
    const QString path = ResumeFile::path(account, name, hash);
    QCOMPARE(path, account + QLatin1Char('/') + fileName);
    // The name an earlier version gave the file, which is still read.
    QCOMPARE(ResumeFile::legacyPath(account, name), account + QLatin1Char('/') + legacyFileName);
    QVERIFY(ResumeFile::write(path, QByteArrayLiteral("d1:ai1ee")));
    // The canonical path has links and ".." resolved, so this shows where the file really went and
    // not just how its path is spelled.
    QCOMPARE(QFileInfo(path).canonicalPath(), QFileInfo(account).canonicalFilePath());
    // Exactly one entry also means that writing left no temporary file behind. Hidden files are
    // counted because a name may begin with a dot.
    QCOMPARE(QDir(account).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TstTorrentDisplay::sameNameGetsOneFileEach()
{
    const QByteArray one = QByteArray(20, '\x01');
    const QByteArray two = QByteArray(20, '\x02');
    QVERIFY(ResumeFile::fileName(QStringLiteral("setup"), one)
            != ResumeFile::fileName(QStringLiteral("setup"), two));
    // Long names too: the hash survives the cut.
    const QString longName = QString(300, QChar(u'ą'));
    QVERIFY(ResumeFile::fileName(longName, one) != ResumeFile::fileName(longName, two));
    QVERIFY(ResumeFile::fileName(longName, one).toUtf8().size() < 255);
}

void TstTorrentDisplay::resumeFileWriteReplacesWhole()
{
    QTemporaryDir root;
    // A name too long for one file name is cut but stays unique and writable.
    const QString longA = QString(300, QChar(u'ą')) + QLatin1Char('A');
    const QString longB = QString(300, QChar(u'ą')) + QLatin1Char('B');
    const QByteArray hash(20, '\x07');
    const QString pathA = ResumeFile::path(root.path(), longA, hash);
    QVERIFY(pathA != ResumeFile::path(root.path(), longB, hash));
    QVERIFY(ResumeFile::fileName(longA, hash).toUtf8().size() < 255);
    QVERIFY(ResumeFile::legacyFileName(longA).toUtf8().size() < 255);
    QVERIFY(ResumeFile::legacyFileName(longA) != ResumeFile::legacyFileName(longB));
    // The long content comes first on purpose: if the second write did not replace the file as a
    // whole, 995 old bytes would follow "short".
    QVERIFY(ResumeFile::write(pathA, QByteArray(1000, 'x')));
    QVERIFY(ResumeFile::write(pathA, QByteArrayLiteral("short")));
    QFile f(pathA);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArrayLiteral("short"));
    // A missing directory: nothing written, no stray file.
    QVERIFY(!ResumeFile::write(root.path() + QStringLiteral("/missing/x.fastresume"), "x"));
    // The one entry is the file at pathA, so the failed write created neither a file nor the
    // missing directory.
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 1);
}

// Runs with a QCoreApplication only, so no display is needed.
QTEST_GUILESS_MAIN(TstTorrentDisplay)
#include "tst_torrentdisplay.moc"
