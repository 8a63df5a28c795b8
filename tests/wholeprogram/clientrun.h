#pragma once
// The built client as a person runs it: started in a work folder on a virtual display with a
// tray host, signed in through its window with the X tools, its output kept, killed with -9.

#include "desktop.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

class ClientRun
{
public:
    ClientRun(const Desktop &desktop, QString workFolder, QString screenshotFolder);
    ~ClientRun() { kill(); }

    // Starts the client with these variables added to the display's environment and signs in
    // through its window (the e-mail field, the password field, Enter). Empty when the client
    // shows its library, else what went wrong.
    QString startAndSignIn(const QProcessEnvironment &extra, const QString &email,
                           const QString &password);
    // The steps of that: the client started, its window shown (empty, else what went wrong);
    // the sign-in typed; the library shown (empty, else what went wrong).
    QString start(const QProcessEnvironment &extra);
    void typeSignIn(const QString &email, const QString &password);
    QString waitForLibrary();
    // Everything the current client has printed so far.
    QString output();
    // Lines of the current client's output that start with prefix (the prefix cut off).
    QStringList lines(const QString &prefix);
    // kill -9 of the current client.
    void kill();
    QProcess *client() const { return m_client.get(); }
    // The client's main window, once it has shown.
    QString window() const { return m_window; }
    QElapsedTimer signInClock;  // started when the sign-in is submitted

private:
    const Desktop &m_desktop;
    QString m_work;
    QString m_screenshots;
    std::unique_ptr<QProcess> m_client;
    QByteArray m_output;
    QString m_window;
};
