#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// Points HOME and the per-user configuration at a throw-away directory before anything reads
// them, so that a test never touches the settings of the user who runs it. Construct it first
// thing in main(), before the application object.
class IsolatedHome
{
public:
    IsolatedHome()
    {
        if (!dir.isValid()) {
            std::fprintf(stderr, "no temporary directory for HOME\n");
            std::exit(2);
        }
        qputenv("HOME", dir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (dir.path() + "/.config").toLocal8Bit());
    }
    QString path() const { return dir.path(); }

private:
    QTemporaryDir dir;
};
