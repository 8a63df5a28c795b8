#pragma once

#include "windowdrag.h"
#include <QDialog>
#include <QPoint>

#include <functional>

class PasswordStore;
class ReportDialog;
class ReportingService;
class SettingsStore;

namespace Ui {
class OptionDialog;
}

// The options window: remembered sign-in, automatic sign-in, the default download folder, the
// download limit, a reset of all settings, the bug report and the version. It only holds the
// values; the main window reads them from and writes them to the settings store and acts on
// them. The reset is the one thing it does itself, on the stores it is handed; the restart
// after it is the maker's (restartDownloader). Frameless: it is dragged with the left mouse
// button.
class OptionDialog : public QDialog
{
    Q_OBJECT

public:
    static inline const QString versionText = QStringLiteral("v14.02.25.1645");

    // settings: the store that a confirmed reset clears. passwords: the keyring entry that it
    // removes; without one the reset leaves the keyring alone. Both outlive the dialog.
    OptionDialog(SettingsStore &settings, PasswordStore *passwords, QWidget *parent = nullptr);
    ~OptionDialog() override;

    bool rememberPassword() const;
    // When false also unchecks automatic sign-in; automatic sign-in is enabled exactly when true.
    void setRememberPassword(bool remember);
    bool autoLogin() const;
    void setAutoLogin(bool on);
    QString defaultDirectory() const;
    void setDefaultDirectory(const QString &folder);
    // kB/s
    int downloadLimit() const;
    // Moves the slider, which emits newLimit.
    void setDownloadLimit(int kBps);

    // "1000 kB/s" up to 1000, then megabytes with one decimal ("1.0 MB/s" for 1001).
    static QString limitText(int kBps);

    // The service whose reports the bug report dialog sends (and whose timer it stops).
    void setReportingService(ReportingService *service);
    ReportDialog *reportDialog() const { return bugReport; }
    // Stops the report timer and shows the bug report dialog (also the main window's button).
    void showReportDialog();

    // Asks for a folder: caption, starting folder; an empty result means cancelled.
    using DirectoryChooser = std::function<QString(QWidget *parent, const QString &caption,
                                                   const QString &startDir)>;
    void setDirectoryChooser(DirectoryChooser chooser) { chooseDirectory = std::move(chooser); }
    static inline const QString chooserCaption = QStringLiteral("Prosze wybrac domyślny katalog.");

signals:
    void newLimit(int kBps);
    void optionsClosed();
    void restartDownloader();
    // The user confirmed the reset: nothing may be saved again before the restart.
    void resetConfirmed();

public slots:
    void showOptions();
    void sliderValueChanged(int value);
    void changeDefaultDir();
    void closeOptions();
    void remebrerPass(bool checked);
    void reset();

private slots:
    void on_reportButton_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Ui::OptionDialog *ui;
    ReportDialog *bugReport = nullptr;
    ReportingService *reporting = nullptr;
    SettingsStore &settings;
    PasswordStore *passwords;
    DirectoryChooser chooseDirectory;
    WindowDrag drag;
};
