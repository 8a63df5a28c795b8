#pragma once

#include <QByteArrayView>
#include <QString>

typedef struct evp_md_ctx_st EVP_MD_CTX;

// Incremental SHA-1 through OpenSSL, which uses the processor's SHA instructions: the
// launcher hashes a whole client program while it downloads it.
class Sha1Digest
{
public:
    Sha1Digest();
    ~Sha1Digest();
    Sha1Digest(const Sha1Digest &) = delete;
    Sha1Digest &operator=(const Sha1Digest &) = delete;

    void addData(QByteArrayView data);
    // 40 lower-case hexadecimal characters; the digest is finished by this call.
    QString hexResult();

private:
    EVP_MD_CTX *context;
};
