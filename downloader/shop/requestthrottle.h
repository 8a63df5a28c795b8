#pragma once

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// Requests of many owners on one network manager, a few at a time: a list of thousands of
// games asking for all its covers at once would hold thousands of replies with their buffers,
// and handle them in one burst. Each owner's request starts when its turn comes, unless the
// owner is gone by then.
class RequestThrottle : public QObject {
    Q_OBJECT

public:
    static constexpr int maxRunning = 6;
    // After a burst of this many requests the freed memory goes back to the system.
    static constexpr int trimAfterRequests = 50;

    // The throttle of the manager, made on first use (a child of the manager).
    static RequestThrottle *of(QNetworkAccessManager *network);

    // start() sends the request and returns its reply, or null when there is nothing to send
    // any more; the next request waits until that reply has finished.
    void enqueue(QObject *owner, std::function<QNetworkReply *()> start);
    int running() const { return m_running; }
    qsizetype waiting() const { return qsizetype(m_waiting.size()); }

private:
    explicit RequestThrottle(QObject *parent);
    void startNext();

    struct Waiting {
        QPointer<QObject> owner;
        std::function<QNetworkReply *()> start;
    };
    std::deque<Waiting> m_waiting;
    int m_running = 0;
    int m_sinceIdle = 0; // requests started since the throttle was last idle
};
