#include "tlstrust.h"

#include "buildsettings.h"

#include <QFile>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <mutex>
#include <thread>

namespace {

// Debian keeps every system root in one bundle as well as one file each; reading the bundle
// takes half the time of Qt's walk over the certificate directory (which also reads each
// root twice, once from the bundle and once from its own file).
QList<QSslCertificate> systemRoots()
{
    static const char bundle[] = "/etc/ssl/certs/ca-certificates.crt";
    if (QFile::exists(QString::fromLatin1(bundle))) {
        const QList<QSslCertificate> roots =
            QSslCertificate::fromPath(QString::fromLatin1(bundle), QSsl::Pem);
        if (!roots.isEmpty())
            return roots;
    }
    return QSslConfiguration::systemCaCertificates();
}

std::mutex installMutex;
std::thread installer;

} // namespace

void installTrustedCertificates()
{
    const QByteArray extraPem = QByteArray(EXTRA_CA_PEM);
    const QList<QSslCertificate> extra = QSslCertificate::fromData(extraPem, QSsl::Pem);
    if (extra.isEmpty())
        return;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(systemRoots() + extra);
    QSslConfiguration::setDefaultConfiguration(config);
}

TrustedCertificatesInBackground::TrustedCertificatesInBackground()
{
    // A build without extra certificates (a release) has nothing to do.
    if (sizeof(EXTRA_CA_PEM) <= 1)
        return;
    const std::lock_guard lock(installMutex);
    if (!installer.joinable())
        installer = std::thread(installTrustedCertificates);
}

TrustedCertificatesInBackground::~TrustedCertificatesInBackground()
{
    waitForTrustedCertificates();
}

void waitForTrustedCertificates()
{
    const std::lock_guard lock(installMutex);
    if (installer.joinable())
        installer.join();
}
