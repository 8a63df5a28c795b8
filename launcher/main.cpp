/*
 * Starts the application, loads the translation for the language from appLanguage(), shows the
 * window and returns the event loop's exit code.
 */
#include "edition.h"
#include "mainwindow.h"
#include "tlstrust.h"

#include <QApplication>
#include <QDebug>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Read while the window is built; the first request waits for them.
    TrustedCertificatesInBackground trustedCertificates;

    QTranslator translator;
    const QString catalogue = QStringLiteral(":/launcher_") + appLanguage();
    if (translator.load(catalogue)) {
        app.installTranslator(&translator);
        qDebug().noquote() << "Zaladowano plik jezykowy " + catalogue;
    } else {
        qDebug() << "Nie wczytano pliku jezykowego";
    }

    // Built after the translator is installed, because the constructor already fetches texts with
    // tr().
    MainWindow window;
    window.show();
    return app.exec();
}
