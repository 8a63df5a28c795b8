#include "tlstrust.h"

#include "buildsettings.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QList>

void installTrustedCertificates()
{
    const QByteArray extraPem = QByteArray(EXTRA_CA_PEM);
    const QList<QSslCertificate> extra = QSslCertificate::fromData(extraPem, QSsl::Pem);
    if (extra.isEmpty())
        return;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    QSslConfiguration::setDefaultConfiguration(config);
}
