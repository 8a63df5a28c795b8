#pragma once

// Trusts the build's extra CA certificates (EXTRA_CA_FILE) besides the system's roots,
// for every TLS connection the process makes through Qt afterwards.
// Qt 6.4 turns off on-demand loading of system roots after addCaCertificates(), so the
// default configuration gets the system roots plus the extra ones explicitly.
void installTrustedCertificates();

// The same on a thread of its own, from construction on: reading the system's roots takes
// long (OpenSSL decodes every one of them, well over 100 ms) and nothing needs them before
// the first TLS connection, so a program can build its window meanwhile. Construct it right
// after the application object; waitForTrustedCertificates() before anything that copies the
// default TLS configuration (every request does). The destructor waits as well, so the
// thread never outlives the application object.
class TrustedCertificatesInBackground
{
public:
    TrustedCertificatesInBackground();
    ~TrustedCertificatesInBackground();
    TrustedCertificatesInBackground(const TrustedCertificatesInBackground &) = delete;
    TrustedCertificatesInBackground &operator=(const TrustedCertificatesInBackground &) = delete;
};

// Returns once the certificates of a TrustedCertificatesInBackground are installed; at once when
// none is under way. Safe to call from any place that is about to make a TLS request.
void waitForTrustedCertificates();
