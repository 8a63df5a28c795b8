#pragma once

#include "library/gamelist.h"
#include "mainwindow/gametransfers.h"
#include "torrent/torrentsession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

// GameTransfers as the main window builds it, without the window: the account's entry list,
// a torrent session on loopback without the network services, a network manager, and the
// account's cache folder. Its parts go in the reverse order of their making.
struct TransfersRig {
    std::unique_ptr<QWidget> content = std::make_unique<QWidget>();
    QVBoxLayout *layout = new QVBoxLayout(content.get());
    std::unique_ptr<GameList> games = std::make_unique<GameList>(content.get(), layout, nullptr);
    std::unique_ptr<TorrentSession> session;
    std::unique_ptr<QNetworkAccessManager> network = std::make_unique<QNetworkAccessManager>();
    std::unique_ptr<GameTransfers> transfers;

    TransfersRig(const QString &account, const QString &accountDirectory)
    {
        games->setAccountEmailProvider([account] { return account; });
        TorrentSessionOptions options;
        options.listenInterfaces = QStringLiteral("127.0.0.1:0");
        options.networkServices = false;
        session = std::make_unique<TorrentSession>(options);
        transfers = std::make_unique<GameTransfers>(session.get(), games.get(), network.get(),
                                                    content.get());
        transfers->setAccountDirectory([accountDirectory] { return accountDirectory; });
    }
};

// Answers every modal message box that opens while it lives: keeps their object names, titles
// and texts, and clicks the button with the given text (accepts the box when none is given).
// Before it answers, beforeAnswer runs once (with the box open).
class ModalBoxes : public QObject {
public:
    explicit ModalBoxes(QString button = {}, std::function<void()> beforeAnswer = {})
        : m_button(std::move(button)), m_beforeAnswer(std::move(beforeAnswer))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start(20);
    }

    QStringList names;
    QStringList titles;
    QStringList texts;
    QList<Qt::TextFormat> formats;

private:
    void look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == m_last)
            return;
        m_last = box;
        names << box->objectName();
        titles << box->windowTitle();
        texts << box->text();
        formats << box->textFormat();
        if (m_beforeAnswer)
            std::exchange(m_beforeAnswer, {})();
        if (m_button.isEmpty()) {
            box->accept();
            return;
        }
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == m_button) {
                button->click();
                return;
            }
        }
        box->reject();
    }

    QString m_button;
    std::function<void()> m_beforeAnswer;
    QPointer<QMessageBox> m_last;
    QTimer m_timer;
};
