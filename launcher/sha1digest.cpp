/*
 * Wraps one OpenSSL context that lives as long as the object: the constructor starts the digest,
 * addData feeds it piece by piece, and hexResult finishes it, after which no more data may be
 * added.
 */
#include "sha1digest.h"

#include <openssl/evp.h>

#include <QByteArray>

Sha1Digest::Sha1Digest()
    : context(EVP_MD_CTX_new())
{
    EVP_DigestInit_ex(context, EVP_sha1(), nullptr);
}

Sha1Digest::~Sha1Digest()
{
    EVP_MD_CTX_free(context);
}

void Sha1Digest::addData(QByteArrayView data)
{
    EVP_DigestUpdate(context, data.data(), size_t(data.size()));
}

QString Sha1Digest::hexResult()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}
