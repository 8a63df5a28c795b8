#include "settingsstore.h"

#include "edition.h"
#include "scrambler.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSettings>
#include <QThreadPool>

#include <memory>
#include <utility>

namespace {

// The one thread that writes the stores' files in the background, one save after another.
QThreadPool *writer()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return pool;
}

namespace Key {
const QString login = QStringLiteral("login");
const QString legacyPass = QStringLiteral("pass");
const QString winPosX = QStringLiteral("winPosX");
const QString winPosY = QStringLiteral("winPosY");
const QString downLimit = QStringLiteral("downLimit");
const QString defaultDir = QStringLiteral("defaultDir");
const QString autoLog = QStringLiteral("autoLog");
const QString rememberPass = QStringLiteral("rememberPass");
const QString forgetPass = QStringLiteral("forgetPass");
const QString torrents = QStringLiteral("Torrents");

const QString gameTitle = QStringLiteral("gameTitle");
const QString torrentName = QStringLiteral("torrentName");
const QString setupPath = QStringLiteral("setupPath");
const QString coverPath = QStringLiteral("coverPath");
const QString gameSite = QStringLiteral("gameSite");
const QString regPath = QStringLiteral("regPath");
const QString gameExe = QStringLiteral("gameExe");
const QString user = QStringLiteral("user");
const QString sourceFileName = QStringLiteral("sourceFileName");
const QString savePath = QStringLiteral("savePath");
const QString isDownloaded = QStringLiteral("isDownloaded");
const QString httpDownloadMode = QStringLiteral("httpDownloadMode");

const QString fileCurrent = QStringLiteral("httpDownloadFileCurrent");
const QString fileTotal = QStringLiteral("httpDownloadFileTotal");
const QString bytesReceived = QStringLiteral("httpDownloadBytesReceived");
const QString bytesTotal = QStringLiteral("httpDownloadBytesTotal");
const QString bytesReceivedGlobal = QStringLiteral("httpDownloadBytesReceivedGlobal");
const QString bytesTotalGlobal = QStringLiteral("httpDownloadBytesTotalGlobal");
const QString downloadLocation = QStringLiteral("httpDownloadDownloadLocation");
const QString isPaused = QStringLiteral("httpDownloadIsPaused");
} // namespace Key

void writeGame(QSettings &settings, const SavedGame &game)
{
    const GameRecord &r = game.record;
    settings.setValue(Key::gameTitle, r.gameTitle);
    settings.setValue(Key::torrentName, r.torrentName);
    settings.setValue(Key::setupPath, r.setupPath);
    settings.setValue(Key::coverPath, r.coverPath);
    settings.setValue(Key::gameSite, r.gameSite);
    settings.setValue(Key::regPath, r.regPath);
    settings.setValue(Key::gameExe, r.gameExe);
    settings.setValue(Key::user, r.user);
    settings.setValue(Key::sourceFileName, Scrambler::scrambleText(r.torrentUrl));
    settings.setValue(Key::savePath, r.savePath);
    settings.setValue(Key::isDownloaded, r.isDownloaded);
    settings.setValue(Key::httpDownloadMode, r.httpDownloadMode);
    if (!r.httpDownloadMode)
        return;

    const HttpDownloadState state = game.httpState.value_or(HttpDownloadState());
    settings.setValue(Key::fileCurrent, state.fileCurrent);
    settings.setValue(Key::fileTotal, state.fileTotal);
    // Byte counts are written signed and read unsigned; they are never negative.
    settings.setValue(Key::bytesReceived, qint64(state.bytesReceived));
    settings.setValue(Key::bytesTotal, qint64(state.bytesTotal));
    settings.setValue(Key::bytesReceivedGlobal, qint64(state.bytesReceivedGlobal));
    settings.setValue(Key::bytesTotalGlobal, qint64(state.bytesTotalGlobal));
    settings.setValue(Key::downloadLocation, state.downloadLocation);
    // A transfer comes back paused after a restart, whatever it was doing.
    settings.setValue(Key::isPaused, true);
}

SavedGame readGame(const QSettings &settings)
{
    SavedGame game;
    GameRecord &r = game.record;
    r.gameTitle = settings.value(Key::gameTitle, QString()).toString();
    r.torrentName = settings.value(Key::torrentName, QString()).toString();
    r.setupPath = settings.value(Key::setupPath, QString()).toString();
    r.coverPath = settings.value(Key::coverPath, QString()).toString();
    r.gameSite = settings.value(Key::gameSite, QString()).toString();
    r.regPath = settings.value(Key::regPath, QString()).toString();
    r.gameExe = settings.value(Key::gameExe, QString()).toString();
    r.user = settings.value(Key::user, QString()).toString();
    r.torrentUrl = Scrambler::unscrambleText(settings.value(Key::sourceFileName, QString()).toString());
    r.savePath = settings.value(Key::savePath, QString()).toString();
    r.isDownloaded = settings.value(Key::isDownloaded, false).toBool();
    r.httpDownloadMode = settings.value(Key::httpDownloadMode, false).toBool();
    if (!r.httpDownloadMode)
        return game;

    HttpDownloadState state;
    state.fileCurrent = settings.value(Key::fileCurrent, 0).toInt();
    state.fileTotal = settings.value(Key::fileTotal, 0).toInt();
    state.bytesReceived = settings.value(Key::bytesReceived, 0).toULongLong();
    state.bytesTotal = settings.value(Key::bytesTotal, 0).toULongLong();
    state.bytesReceivedGlobal = settings.value(Key::bytesReceivedGlobal, 0).toULongLong();
    state.bytesTotalGlobal = settings.value(Key::bytesTotalGlobal, 0).toULongLong();
    state.downloadLocation = settings.value(Key::downloadLocation, QString()).toString();
    state.isPaused = settings.value(Key::isPaused, false).toBool();
    game.httpState = state;
    return game;
}

} // namespace

bool operator==(const SavedGame &a, const SavedGame &b)
{
    const GameRecord &x = a.record;
    const GameRecord &y = b.record;
    return x.gameTitle == y.gameTitle && x.coverPath == y.coverPath && x.gameSite == y.gameSite
        && x.torrentUrl == y.torrentUrl && x.user == y.user && x.savePath == y.savePath
        && x.torrentName == y.torrentName && x.setupPath == y.setupPath
        && x.gameExe == y.gameExe && x.regPath == y.regPath && x.isDownloaded == y.isDownloaded
        && x.httpDownloadMode == y.httpDownloadMode && a.httpState == b.httpState;
}

QString StoredOptions::homeDir()
{
    return QDir::homePath();
}

QString SettingsStore::applicationName()
{
    return currentEdition().settingsApplicationName;
}

SettingsStore::SettingsStore(QString organisation, QString application)
    : org(std::move(organisation))
    , app(std::move(application))
    , path(QSettings(QSettings::NativeFormat, QSettings::UserScope, org, app).fileName())
{
}

SettingsStore::~SettingsStore()
{
    finishWrites();
}

void SettingsStore::finishWrites()
{
    writer()->waitForDone();
}

namespace {

// The store's own file through the native format (the registry on Windows), any other file
// (the whole copy) as what the native format is on the other systems.
std::unique_ptr<QSettings> openStore(const QString &file, const QString &storePath,
                                     const QString &org, const QString &app)
{
    if (file == storePath)
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, org, app);
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

QByteArray contentOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeWhole(const QString &file, const QByteArray &content)
{
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(content) == content.size() && out.commit();
}

} // namespace

bool SettingsStore::readsWhole(const QString &file)
{
    if (!QFileInfo(file).isFile())
        return true;
    const QSettings settings(file, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return false;
    // QSettings writes the array's size after its elements (the file's last line): a file cut
    // short loses it first, or keeps a shorter number.
    const QString sizeKey = Key::torrents + QStringLiteral("/size");
    if (!settings.contains(sizeKey))
        return false;
    bool ok = false;
    const int size = settings.value(sizeKey).toString().toInt(&ok);
    if (!ok || size < 0)
        return false;
    QSettings &reader = const_cast<QSettings &>(settings);
    reader.beginGroup(Key::torrents);
    const QStringList elements = reader.childGroups();
    reader.endGroup();
    if (elements.size() != size)
        return false;
    for (const QString &element : elements) {
        const int index = element.toInt(&ok);
        if (!ok || index < 1 || index > size)
            return false;
    }
    return true;
}

SettingsStore::Damage SettingsStore::damageOf(const QByteArray &content) const
{
    // An empty file counts as no store: a reset, or another program's clear.
    if (content.isEmpty() || readsWhole(path))
        return Damage::None;
    const QByteArray copy = contentOf(wholeCopyName());
    // What the copy held when the file was cut short, or overwritten in place.
    if (!copy.isEmpty() && readsWhole(wholeCopyName())
        && (copy.startsWith(content) || copy.size() == content.size()))
        return Damage::FromCopy;
    // A file of options alone, whole to its last line, is a store without a library (an
    // earlier program's, or one written by hand): read as it is.
    const QSettings settings(path, QSettings::IniFormat);
    const bool hasLibrary = settings.childGroups().contains(Key::torrents)
        || settings.contains(Key::torrents + QStringLiteral("/size"));
    if (!hasLibrary && content.endsWith('\n') && settings.status() == QSettings::NoError)
        return Damage::None;
    return Damage::Salvage;
}

QString SettingsStore::fileToRead() const
{
    QFile file(path);
    // No file yet, or the registry: nothing that could be cut short.
    if (!file.open(QIODevice::ReadOnly))
        return path;
    const QByteArray content = file.readAll();
    file.close();
    const Damage damage = damageOf(content);
    if (damage == Damage::None) {
        if (readsWhole(path) && !content.isEmpty())
            keepWholeCopy(content);
        return path;
    }
    keepDamaged(content, damage == Damage::FromCopy);
    return damage == Damage::FromCopy ? wholeCopyName() : path;
}

void SettingsStore::keepWholeCopy(const QByteArray &content) const
{
    const QString copy = wholeCopyName();
    if (contentOf(copy) == content && QFileInfo(copy).isFile())
        return;
    if (!writeWhole(copy, content))
        qDebug().noquote() << "settings: cannot write" << copy;
}

void SettingsStore::keepDamaged(const QByteArray &content, bool restored) const
{
    const FileStamp damaged = stampOf(content);
    {
        QMutexLocker lock(&writing);
        if (damaged == damagedKept)
            return;
    }
    const QString base = path + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString kept = base;
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = base + QLatin1Char('-') + QString::number(n);
    const bool keptOk = writeWhole(kept, content);
    const QString where = keptOk ? kept : QStringLiteral("-");
    const QString notice = restored
        ? QCoreApplication::translate("SettingsStore",
                                      "Plik ustawień był uszkodzony: zachowano go jako %1, a "
                                      "bibliotekę gier wczytano z jego ostatniej całej kopii %2")
              .arg(where, wholeCopyName())
        : QCoreApplication::translate("SettingsStore",
                                      "Plik ustawień był uszkodzony: zachowano go jako %1, a z "
                                      "biblioteki gier wczytano to, co dało się odczytać")
              .arg(where);
    QMutexLocker lock(&writing);
    damagedKept = damaged;
    damageNotice = notice;
}

QString SettingsStore::takeDamageNotice()
{
    QMutexLocker lock(&writing);
    return std::exchange(damageNotice, QString());
}

StoredOptions SettingsStore::readOptions() const
{
    finishWrites();
    const std::unique_ptr<QSettings> store = openStore(fileToRead(), path, org, app);
    const QSettings &settings = *store;
    const StoredOptions defaults;
    StoredOptions options;
    options.login = settings.value(Key::login, defaults.login).toString();
    options.winPosX = settings.value(Key::winPosX, defaults.winPosX).toInt();
    options.winPosY = settings.value(Key::winPosY, defaults.winPosY).toInt();
    options.downLimit = settings.value(Key::downLimit, defaults.downLimit).toInt();
    options.defaultDir = settings.value(Key::defaultDir, defaults.defaultDir).toString();
    options.autoLog = settings.value(Key::autoLog, defaults.autoLog).toBool();
    options.rememberPass = settings.value(Key::rememberPass, defaults.rememberPass).toBool();
    options.passwordRemovalOwed = settings.value(Key::forgetPass, false).toBool();
    return options;
}

QList<SavedGame> SettingsStore::readLibrary() const
{
    finishWrites();
    const std::unique_ptr<QSettings> store = openStore(fileToRead(), path, org, app);
    QSettings &settings = *store;
    QList<SavedGame> library;
    // A file that did not read whole and has no copy gives every element it still holds.
    settings.beginGroup(Key::torrents);
    int highest = 0;
    for (const QString &element : settings.childGroups())
        highest = qMax(highest, element.toInt());
    settings.endGroup();
    const int size = qMax(settings.beginReadArray(Key::torrents), highest);
    library.reserve(size);
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        library.append(readGame(settings));
    }
    settings.endArray();
    return library;
}

QString SettingsStore::legacyPassword() const
{
    finishWrites();
    const std::unique_ptr<QSettings> store = openStore(fileToRead(), path, org, app);
    return store->value(Key::legacyPass, QString()).toString();
}

bool SettingsStore::save(const StoredOptions &options, const QList<SavedGame> &library)
{
    // The periodic save runs every few seconds while the library mostly stays the same; a
    // full rewrite of a large library costs tens of milliseconds each time.
    if (writtenOptions == options && writtenLibrary == library) {
        QMutexLocker lock(&writing);
        if (writesPending > 0 || (!writeFailed && writtenStamp.exists && stamp() == writtenStamp))
            return false;
    }

    writtenOptions = options;
    writtenLibrary = library;
    quint64 save = 0;
    {
        QMutexLocker lock(&writing);
        save = ++savesHanded;
        if (background)
            ++writesPending;
    }
    if (!background) {
        written(save, writeAll(options, library));
        return true;
    }
    writer()->start([this, save, options, library] {
        written(save, writeAll(options, library));
        QMutexLocker lock(&writing);
        --writesPending;
    });
    return true;
}

void SettingsStore::written(quint64 save, bool ok)
{
    const FileStamp now = ok ? stamp() : FileStamp();
    QList<std::function<void()>> due;
    {
        QMutexLocker lock(&writing);
        writeFailed = !ok;
        if (!ok)
            return;
        writtenStamp = now;
        failureTold = false;
        saveLanded = save;
        QList<Pending> waiting;
        for (Pending &pending : whenWrittenActions) {
            if (pending.save <= save)
                due.append(std::move(pending.action));
            else
                waiting.append(std::move(pending));
        }
        whenWrittenActions = std::move(waiting);
    }
    for (const auto &action : std::as_const(due))
        action();
}

void SettingsStore::whenWritten(std::function<void()> action)
{
    {
        QMutexLocker lock(&writing);
        if (saveLanded < savesHanded || writeFailed || savesHanded == 0) {
            whenWrittenActions.append({savesHanded, std::move(action)});
            return;
        }
    }
    action();
}

bool SettingsStore::takeNewWriteFailure()
{
    QMutexLocker lock(&writing);
    if (!writeFailed || failureTold)
        return false;
    failureTold = true;
    return true;
}

bool SettingsStore::saveKeepingLibrary(const StoredOptions &options)
{
    return save(options, readLibrary());
}

bool SettingsStore::writeAll(const StoredOptions &options, const QList<SavedGame> &library) const
{
    // One sync at the end, nothing written before it: QSettings writes the whole file into an
    // unnamed temporary file beside it, syncs it to disk and then puts it in place of the old
    // one, so that a crash or a kill at any moment leaves either file whole, never a mix or a
    // part of one.
    // A file changed since our last save (or not yet seen by this store) that does not read
    // whole is kept before it is replaced.
    if (QFile current(path); current.open(QIODevice::ReadOnly)) {
        const QByteArray content = current.readAll();
        bool ours = false;
        {
            QMutexLocker lock(&writing);
            ours = writtenStamp.exists && stampOf(content) == writtenStamp;
        }
        if (const Damage damage = ours ? Damage::None : damageOf(content); damage != Damage::None)
            keepDamaged(content, damage == Damage::FromCopy);
    }
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, org, app);
    // Rewritten from scratch: keys this version does not write (a plain "pass") disappear.
    settings.clear();
    settings.setValue(Key::login, options.login);
    settings.setValue(Key::winPosX, options.winPosX);
    settings.setValue(Key::winPosY, options.winPosY);
    settings.setValue(Key::downLimit, options.downLimit);
    settings.setValue(Key::defaultDir, options.defaultDir);
    settings.setValue(Key::autoLog, options.autoLog);
    settings.setValue(Key::rememberPass, options.rememberPass);
    if (options.passwordRemovalOwed)
        settings.setValue(Key::forgetPass, true);

    settings.beginWriteArray(Key::torrents, int(library.size()));
    for (int i = 0; i < library.size(); ++i) {
        settings.setArrayIndex(i);
        writeGame(settings, library.at(i));
    }
    settings.endArray();
    settings.sync();
    // A full disk, a read-only folder: the file keeps what it had.
    if (settings.status() != QSettings::NoError)
        return false;
    // What was just written reads whole: it is the copy to fall back on.
    if (QFile written(path); written.open(QIODevice::ReadOnly))
        keepWholeCopy(written.readAll());
    return true;
}

SettingsStore::FileStamp SettingsStore::stamp() const
{
    // The content itself, not the modification time: another write within the same
    // millisecond must not pass for ours.
    QFile file(fileName());
    if (!file.open(QIODevice::ReadOnly))
        return FileStamp();
    return stampOf(file.readAll());
}

SettingsStore::FileStamp SettingsStore::stampOf(const QByteArray &content)
{
    return FileStamp{true, content.size(), qHash(content)};
}

void SettingsStore::forgetLogin(bool removalOwed) const
{
    finishWrites();
    // The edit below rewrites the file from what it holds: a damaged one is kept first and
    // its whole copy edited in its place.
    if (const QString source = fileToRead(); source != path) {
        if (!writeWhole(path, contentOf(source)))
            qDebug().noquote() << "settings: cannot restore" << path;
    }
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, org, app);
    settings.setValue(Key::login, QString());
    settings.remove(Key::legacyPass);
    if (removalOwed)
        settings.setValue(Key::forgetPass, true);
    else
        settings.remove(Key::forgetPass);
    settings.sync();
}

void SettingsStore::clear() const
{
    finishWrites();
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, org, app);
    settings.clear();
    settings.sync();
    // A reset starts afresh: neither an empty file nor the copy may bring the old store back.
    if (QFileInfo(path).isFile())
        QFile::remove(path);
    QFile::remove(wholeCopyName());
}

QString SettingsStore::fileName() const
{
    return path;
}
