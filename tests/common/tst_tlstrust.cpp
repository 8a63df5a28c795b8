#include "tlstrust.h"
#include "buildsettings.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QtTest>

class TestTlsTrust : public QObject
{
    Q_OBJECT
private slots:
    void extraCaTrustedBesideSystemRoots();
};

// The build's extra CA must be added to the system roots, not replace them: public servers
// still have to verify after the demo CA is trusted.
void TestTlsTrust::extraCaTrustedBesideSystemRoots()
{
    const QList<QSslCertificate> extra =
        QSslCertificate::fromData(QByteArray(EXTRA_CA_PEM), QSsl::Pem);
    if (extra.isEmpty())
        QSKIP("this build trusts no extra CA");
    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();

    installTrustedCertificates();

    const QList<QSslCertificate> trusted = QSslConfiguration::defaultConfiguration().caCertificates();
    for (const QSslCertificate &cert : extra)
        QVERIFY(trusted.contains(cert));
    QVERIFY(!system.isEmpty());
    for (const QSslCertificate &root : system)
        QVERIFY2(trusted.contains(root), qPrintable(root.subjectDisplayName()));
}

QTEST_GUILESS_MAIN(TestTlsTrust)
#include "tst_tlstrust.moc"
