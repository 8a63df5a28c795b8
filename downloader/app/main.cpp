#include "instancelock.h"
#include "mapplication.h"
#include "restart.h"
#include "startup.h"

#include "mainwindow/mainwindow.h"

#include "edition.h"
#include "tlstrust.h"

#include <QDebug>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTranslator>

// The build's version in the program file, for the desktop starter, which compares an
// installed client with the user's copy without running either.
[[gnu::used]] static constexpr char buildMark[] = CLIENT_BUILD_MARK_TEXT;

int main(int argc, char *argv[])
{
    MApplication application(argc, argv);
    const bool restarted = Restart::takeMarker();
    // Read during the wait below; the window's first requests wait for them.
    TrustedCertificatesInBackground trustedCertificates;

    // A restarted client is started while the old one still closes.
    qDebug() << "Before sleep";
    waitSeconds(1);
    qDebug() << "After sleep";

    // Without the catalogue the interface keeps its source texts, which are Polish.
    QTranslator translator;
    [[maybe_unused]] const bool loaded =
        translator.load(QStringLiteral(":/downloader_") + appLanguage());
    MApplication::installTranslator(&translator);

    qDebug() << MApplication::applicationDirPath();

    if (startedFromDiskImage(MApplication::applicationDirPath())) {
        QMessageBox::critical(nullptr, QObject::tr("Downloader"),
                              QObject::tr("Przeciagnij Downloader do Aplikacji, a nastepnie "
                                          "odmontuj obraz i uruchom aplikacje."),
                              QMessageBox::Ok);
        return 0;
    }

    InstanceLock instanceLock;
    if (!instanceLock.tryLock(restarted ? Restart::handOverWait : std::chrono::seconds::zero())) {
        QMessageBox::critical(nullptr, QObject::tr("Downloader"),
                              QObject::tr("Downloader jest uruchomiony."), QMessageBox::Ok);
        return 0;
    }

    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        QMessageBox::critical(nullptr, QObject::tr("Systray"),
                              QObject::tr("I couldn't detect any system tray on this system."),
                              QMessageBox::Ok);
        return 1;
    }

    waitForTrustedCertificates();
    MainWindow window(Restart::restartApplication);
    // The launcher starts the client on disk with this flag when it could not check for an update.
    if (MApplication::arguments().contains(QLatin1String("--update-not-checked")))
        window.writeToConsole(QObject::tr("Launcher nie mógł sprawdzić, czy jest nowsza wersja Downloadera."));
    window.show();
    return MApplication::exec();
}
