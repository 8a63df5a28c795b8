#pragma once

#include <QList>
#include <QString>

#include <optional>

// What the client keeps about its installers beyond one run of itself, in one small file beside
// the Wine prefix:
// - the installers it started that may still run: an installer outlives the client, and a
//   client started again (a logout restarts it) must know it is running, not start it twice;
// - the verdict on an installer's run that crashed: the game is not installed even when the
//   run wrote its registry value (its files may be half there). The verdict holds while the
//   registry value is what the run left.
// Games are named by their titles. Every change is written at once.
class InstallJournal {
public:
    struct Running {
        QString game;
        qint64 pid = 0;
        quint64 started = 0; // the process's start as the system counts it; 0 when unknown
        QString log;         // Wine's output of the run, and where the run's part begins
        qint64 logStart = 0;
    };
    struct Verdict {
        QString game;
        QString regPath; // as the catalogue gave it when the run ended
        std::optional<QString> value; // what the run left (as Wine's server held it)
        bool saved = false; // the registry files have shown the value since
    };

    explicit InstallJournal(QString path);

    QString path() const { return m_path; }

    QList<Running> running() const { return m_running; }
    void addRunning(const Running &installer);
    void removeRunning(const QString &game, qint64 pid);

    std::optional<Verdict> verdict(const QString &game) const;
    void setVerdict(const Verdict &verdict);
    void dropVerdict(const QString &game);

    // Whether the process pid is still the one that started at started (a pid is used again
    // once its process ended).
    static bool isRunning(qint64 pid, quint64 started);
    // When the process pid started, as the system counts it (on Linux in clock ticks since
    // boot); 0 when unknown.
    static quint64 startOf(qint64 pid);

private:
    void load();
    void save() const;

    QString m_path;
    QList<Running> m_running;
    QList<Verdict> m_verdicts;
};
