#pragma once

#include "gameentry.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QMovie;

namespace Ui {
class ListElement;
}

// Shows one owned game (a GameEntry) in the main window's list: its cover, title, link to the
// shop page, status line and buttons. It decides nothing: what it shows comes from the entry,
// and its buttons go to the entry.
//
// Its Designer form (the labels and buttons with their object names) is built only when the
// entry is painted, that is when it comes into view in the list, or when form() asks for it;
// until then the entry is an empty placeholder of the form's size, so that a library of
// thousands of games holds a form for the few in view. A form can be dropped again (dropForm)
// and is built anew, showing the same, when needed.
class ListElement : public QWidget {
    Q_OBJECT

public:
    // Shows entry, which is not owned; the view goes when the entry does.
    explicit ListElement(GameEntry *entry, QWidget *parent = nullptr);
    ~ListElement() override;

    GameEntry *entry() const { return m_entry; }

    // The entry with its Designer form built, so that its widgets can be found by name (tests,
    // accessibility). Everything set so far shows on it.
    // A form asked for here stays until dropForm; one built for being painted may be dropped by
    // the list once the entry is out of view again.
    ListElement *form();
    bool hasForm() const { return ui != nullptr; }
    bool isFormKept() const { return m_formKept; }
    // Deletes the form's widgets; the entry keeps what they showed.
    void dropForm();

    static constexpr int coverWidth = 68;
    static constexpr int coverHeight = 96;

    // The form's fixed size; a placeholder has it too.
    static constexpr int formWidth = 735;
    static constexpr int formHeight = 104;
    static constexpr int formMinimumWidth = 100;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The form was built because the entry was painted.
    void formBuilt(ListElement *entry);
    void buttonClicked();
    void cancelAndDeleteClicked();

public slots:
    void on_httpDownloadButton_clicked();
    void goToSite();
    void changeState();
    void cancelAndDelete();

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool hasHeightForWidth() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    // Puts what the entry says on the form; nothing without one.
    void apply(int aspects);
    void applyStatus();
    void applyActionButton();
    void applyPlatformInfo();
    void applyHttpSections();
    void applyCover();
    void showTorrentFileFailure(const QString &title, const QString &message);

    QPointer<GameEntry> m_entry;
    std::unique_ptr<Ui::ListElement> ui;
    QMovie *m_preloaderMovie = nullptr;
    // The colour the status line's style sheet has on the form: a style sheet re-polishes the
    // label, so it is set only when the colour changes.
    std::optional<bool> m_statusHighlight;
    bool m_formRequested = false;
    bool m_formKept = false;
};
