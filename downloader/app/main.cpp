#include "instancelock.h"
#include "mapplication.h"
#include "restart.h"
#include "startup.h"
#include "terminationsignals.h"

#include "mainwindow/mainwindow.h"
#include "settings/settingsstore.h"

#include "edition.h"
#include "tlstrust.h"

#include <QDebug>
#include <QMessageBox>
#include <QTranslator>

#include <cstdlib>

// The build's version in the program file, for the desktop starter, which compares an
// installed client with the user's copy without running either.
[[gnu::used]] static constexpr char buildMark[] = CLIENT_BUILD_MARK_TEXT;

// The window while the event loop runs, for the saves of an exit from inside the toolkit.
static MainWindow *windowToSave = nullptr;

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

    const std::chrono::milliseconds lockWait =
        restarted ? Restart::handOverWait : std::chrono::seconds::zero();
    InstanceLock instanceLock;
    if (!instanceLock.tryLock(lockWait)) {
        QMessageBox::critical(nullptr, QObject::tr("Downloader"),
                              QObject::tr("Downloader jest uruchomiony."), QMessageBox::Ok);
        return 0;
    }
    // Another installation of the same edition (the package and a build, two per-user
    // copies) keeps its library in the same settings file: only one of them may run.
    // A store that cannot even hold a lock file (a read-only home) is no reason to refuse.
    InstanceLock libraryLock(InstanceLock::AtFile{SettingsStore().lockFileName()});
    if (!libraryLock.tryLock(lockWait) && libraryLock.heldElsewhere()) {
        QMessageBox::critical(nullptr, QObject::tr("Downloader"),
                              QObject::tr("Downloader jest uruchomiony z innego folderu i używa "
                                          "tej samej biblioteki gier."),
                              QMessageBox::Ok);
        return 0;
    }

    // Without a system tray the window is the client's home (see MainWindow::hideWindow).
    waitForTrustedCertificates();
    MainWindow window(Restart::restartApplication);
    // The launcher starts the client on disk with this flag when it could not check for an update.
    if (MApplication::arguments().contains(QLatin1String("--update-not-checked")))
        window.writeToConsole(QObject::tr("Launcher nie mógł sprawdzić, czy jest nowsza wersja Downloadera."));
    // A logout, a closed terminal or a stop of the user's service ends the client as its own
    // close does, saves included.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &window, [&window](int number) {
        qDebug() << "signal" << number << "- closing";
        window.close();
    });
    window.show();
    // The display going away ends the process from inside the toolkit (exit()), past the
    // close: its saves are made on the way out. Registered last, so that what they use is
    // still there when it runs.
    windowToSave = &window;
    std::atexit([] {
        if (windowToSave)
            windowToSave->saveBeforeExit();
    });
    const int code = MApplication::exec();
    windowToSave = nullptr;
    return code;
}
