#include "requestthrottle.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

RequestThrottle::RequestThrottle(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("requestThrottle"));
}

RequestThrottle *RequestThrottle::of(QNetworkAccessManager *network)
{
    auto *throttle = network->findChild<RequestThrottle *>(QString(), Qt::FindDirectChildrenOnly);
    return throttle ? throttle : new RequestThrottle(network);
}

void RequestThrottle::enqueue(QObject *owner, std::function<QNetworkReply *()> start)
{
    m_waiting.push_back({owner, std::move(start)});
    startNext();
}

void RequestThrottle::startNext()
{
    while (m_running < maxRunning && !m_waiting.empty()) {
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (!next.owner)
            continue;
        QNetworkReply *reply = next.start();
        if (!reply)
            continue;
        ++m_running;
        // Once: a reply may be destroyed without having finished.
        auto done = std::make_shared<bool>(false);
        const auto finish = [this, done] {
            if (std::exchange(*done, true))
                return;
            --m_running;
            startNext();
        };
        connect(reply, &QNetworkReply::finished, this, finish);
        connect(reply, &QObject::destroyed, this, finish);
        ++m_sinceIdle;
    }
    if (m_running == 0 && m_waiting.empty() && m_sinceIdle > 0) {
        const int burst = std::exchange(m_sinceIdle, 0);
#ifdef __GLIBC__
        // Every request of a burst (a new TLS connection each, when the server closes them)
        // leaves freed memory that the allocator keeps; a thousand covers leave hundreds of
        // megabytes. It goes back to the system once the burst is over.
        if (burst >= trimAfterRequests)
            malloc_trim(0);
#else
        Q_UNUSED(burst);
#endif
    }
}
