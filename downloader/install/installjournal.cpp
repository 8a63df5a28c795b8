/*
 * Keeps two lists, running installers and crash verdicts, in memory and mirrors them to one JSON
 * file. The constructor fills them from the file; lookups then answer from memory alone, and a
 * change to either list rewrites the whole file through save(). A failed write is only logged, so
 * memory stays ahead of the file until a later save succeeds. The two static functions use no
 * journal state: startOf() gives the start mark that isRunning() compares, to tell a process from
 * a later one with the same pid.
 */
#include "installjournal.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

namespace {

// A journal is a few lines; anything much larger is no journal of ours.
constexpr qint64 maxFileSize = 1024 * 1024;

} // namespace

InstallJournal::InstallJournal(QString path) : m_path(std::move(path))
{
    load();
}

void InstallJournal::load()
{
    QFile file(m_path);
    // A missing or oversized file leaves both lists empty; so does content that does not parse,
    // since its root object has no arrays.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileSize)
        return;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    for (const QJsonValue &item : root.value(QLatin1String("running")).toArray()) {
        const QJsonObject o = item.toObject();
        Running r;
        r.game = o.value(QLatin1String("game")).toString();
        r.pid = o.value(QLatin1String("pid")).toInteger();
        // Stored as text because QJsonValue has no unsigned 64-bit form; missing or malformed text
        // gives 0, the mark for an unknown start.
        r.started = quint64(o.value(QLatin1String("started")).toString().toULongLong());
        r.log = o.value(QLatin1String("log")).toString();
        r.logStart = o.value(QLatin1String("logStart")).toInteger();
        if (!r.game.isEmpty() && r.pid > 0)
            m_running.append(r);
    }
    for (const QJsonValue &item : root.value(QLatin1String("verdicts")).toArray()) {
        const QJsonObject o = item.toObject();
        Verdict v;
        v.game = o.value(QLatin1String("game")).toString();
        v.regPath = o.value(QLatin1String("regPath")).toString();
        // A JSON null leaves the value unset, so a run that left no value stays distinct from one
        // that left an empty string.
        if (o.value(QLatin1String("value")).isString())
            v.value = o.value(QLatin1String("value")).toString();
        v.saved = o.value(QLatin1String("saved")).toBool();
        if (!v.game.isEmpty())
            m_verdicts.append(v);
    }
}

void InstallJournal::save() const
{
    QJsonArray running;
    for (const Running &r : m_running) {
        running.append(QJsonObject{{QLatin1String("game"), r.game},
                                   {QLatin1String("pid"), r.pid},
                                   {QLatin1String("started"), QString::number(r.started)},
                                   {QLatin1String("log"), r.log},
                                   {QLatin1String("logStart"), r.logStart}});
    }
    QJsonArray verdicts;
    for (const Verdict &v : m_verdicts) {
        verdicts.append(QJsonObject{{QLatin1String("game"), v.game},
                                    {QLatin1String("regPath"), v.regPath},
                                    {QLatin1String("value"), v.value ? QJsonValue(*v.value) : QJsonValue()},
                                    {QLatin1String("saved"), v.saved}});
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile replaces the old file only at commit(), so a write that fails midway leaves the
    // previous journal in place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(QJsonObject{{QLatin1String("running"), running},
                                                {QLatin1String("verdicts"), verdicts}})
                          .toJson())
               < 0
        || !file.commit())
        qDebug().noquote() << QStringLiteral("install journal not written: ") + m_path;
}

void InstallJournal::addRunning(const Running &installer)
{
    m_running.append(installer);
    save();
}

void InstallJournal::removeRunning(const QString &game, qint64 pid)
{
    const auto removed = m_running.removeIf([&](const Running &r) { return r.game == game && r.pid == pid; });
    if (removed)
        save();
}

std::optional<InstallJournal::Verdict> InstallJournal::verdict(const QString &game) const
{
    for (const Verdict &v : m_verdicts) {
        if (v.game == game)
            return v;
    }
    return std::nullopt;
}

void InstallJournal::setVerdict(const Verdict &verdict)
{
    // verdict() returns the first match, so an older entry for the game has to go before the new
    // one is appended.
    m_verdicts.removeIf([&](const Verdict &v) { return v.game == verdict.game; });
    m_verdicts.append(verdict);
    save();
}

void InstallJournal::dropVerdict(const QString &game)
{
    if (m_verdicts.removeIf([&](const Verdict &v) { return v.game == game; }))
        save();
}

quint64 InstallJournal::startOf(qint64 pid)
{
#ifdef Q_OS_LINUX
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // "pid (name) state ppid …": the name may hold blanks and parentheses; the fields after
    // its last ")" are counted from the state, the 3rd field; the start is the 22nd.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return 0;
    // simplified() strips the blank after the parenthesis, so index 0 is the state, field 3, and
    // the start, field 22, sits at 22 - 3 = 19.
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    return fields.size() > 19 ? fields.at(19).toULongLong() : 0;
#else
    Q_UNUSED(pid);
    return 0;
#endif
}

bool InstallJournal::isRunning(qint64 pid, quint64 started)
{
#ifdef Q_OS_UNIX
    // Signal 0 delivers nothing and only tests the pid; EPERM means the process exists but belongs
    // to another user. Pids of 0 and below are refused first, because kill() would address groups
    // of processes with them.
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return false;
    // A process that ended but was not reaped yet (a child of this client) still answers.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close >= 0 && line.mid(close + 1).trimmed().startsWith('Z'))
            return false;
    }
    // With an unknown start the pid alone decides; otherwise a reused pid shows a different start
    // and counts as ended.
    return started == 0 || startOf(pid) == started;
#else
    Q_UNUSED(pid);
    Q_UNUSED(started);
    return false;
#endif
}
