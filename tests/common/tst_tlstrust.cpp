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
    void backgroundInstallIsDoneOnceWaitedFor();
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

// Read on a thread of its own: once waited for, the default configuration trusts the same as
// after installTrustedCertificates().
void TestTlsTrust::backgroundInstallIsDoneOnceWaitedFor()
{
    const QList<QSslCertificate> extra =
        QSslCertificate::fromData(QByteArray(EXTRA_CA_PEM), QSsl::Pem);
    if (extra.isEmpty())
        QSKIP("this build trusts no extra CA");
    QSslConfiguration untouched = QSslConfiguration::defaultConfiguration();
    untouched.setCaCertificates({});
    QSslConfiguration::setDefaultConfiguration(untouched);

    TrustedCertificatesInBackground trusted;
    waitForTrustedCertificates();

    const QList<QSslCertificate> trustedNow = QSslConfiguration::defaultConfiguration().caCertificates();
    for (const QSslCertificate &cert : extra)
        QVERIFY(trustedNow.contains(cert));
    QVERIFY(trustedNow.size() > extra.size() + 10);
    // Waiting again, with nothing under way, returns at once.
    waitForTrustedCertificates();
}

QTEST_GUILESS_MAIN(TestTlsTrust)
#include "tst_tlstrust.moc"
