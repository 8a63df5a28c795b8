#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QProcess;
class QTimer;

// The Launch Services register of macOS, read through "lsregister -dump": where the system
// knows an application bundle to be installed. One dump serves every lookup made while it is
// recent (a whole install pass of the list); a lookup on an older one starts the next dump in
// the background and is answered from the last, so the GUI thread never waits for the tool.
class LaunchServicesRegister : public QObject {
    Q_OBJECT

public:
    explicit LaunchServicesRegister(QObject *parent = nullptr);
    ~LaunchServicesRegister() override;

    void setCommand(const QString &program) { m_command = program; }

    // The path of the installed bundle named bundle ("" when it is not installed); nothing
    // while no dump has come in yet.
    std::optional<QString> bundlePath(const QString &bundle);
    // True while a dump is on its way; dumpArrived() follows.
    bool isDumping() const { return !m_running.isNull(); }
    // Dumps started so far.
    int dumpCount() const { return m_dumps; }

    // The paths of a dump's text that may name an installed application: every line with
    // "path: ", without "path:", trimmed; not under /Developer/ or /Volumes/ (a mounted
    // image), nor in a .Trash folder.
    static QStringList installedPaths(const QByteArray &dump);
    // The first path whose last component is bundle (a trailing "/" aside), or that ends with
    // it as whole components when bundle names folders too.
    static QString findBundle(const QStringList &paths, const QString &bundle);

    // A dump this recent serves a lookup without a new one.
    static constexpr int freshForMs = 4000;
    // The tool's time to start and, once started, to finish.
    static constexpr int waitMs = 30000;

signals:
    void dumpArrived();

private:
    void startDump();
    void finishDump(bool succeeded);

    QString m_command;
    std::optional<QStringList> m_paths; // of the last dump
    QHash<QString, QString> m_found;     // bundle → path, in the last dump
    QElapsedTimer m_age;
    QPointer<QProcess> m_running;
    QTimer *m_timeout = nullptr;
    int m_dumps = 0;
};
