#pragma once

// Trusts the build's extra CA certificates (EXTRA_CA_FILE) besides the system's roots,
// for every TLS connection the process makes through Qt afterwards.
// Qt 6.4 turns off on-demand loading of system roots after addCaCertificates(), so the
// default configuration gets the system roots plus the extra ones explicitly.
void installTrustedCertificates();
