#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

// Keeps every line of the debug output, so that tests can look at what the client traced
// (and make sure the password is never among it).
class MessageLog
{
public:
    // passDebug: whether debug lines also still reach the previous handler (warnings and worse
    // always do).
    static void install(bool passDebug)
    {
        state().passDebug = passDebug;
        state().previous = qInstallMessageHandler(&MessageLog::keep);
    }
    static void uninstall() { qInstallMessageHandler(state().previous); }

    static QStringList since(qsizetype first)
    {
        QMutexLocker lock(&state().lock);
        return state().lines.mid(first);
    }
    static qsizetype count()
    {
        QMutexLocker lock(&state().lock);
        return state().lines.size();
    }

private:
    struct State {
        QMutex lock;
        QStringList lines;
        QtMessageHandler previous = nullptr;
        bool passDebug = true;
    };
    static State &state()
    {
        static State s;
        return s;
    }
    static void keep(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        {
            QMutexLocker lock(&state().lock);
            state().lines.append(text);
        }
        if (state().previous && (type != QtDebugMsg || state().passDebug))
            state().previous(type, context, text);
    }
};
