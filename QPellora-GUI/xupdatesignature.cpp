/*
 * Checks a package in a fixed order: load the public key, require a signature, stream the package
 * through a SHA-256 verification, then compare. Each failing step returns at once through one
 * helper that records the reason, and success is reported solely after the final comparison.
 */
#include "xupdatesignature.h"

#include <QFile>

#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

const qint64 chunkBytes = 64 * 1024;
// A public key file is small; anything larger is not one.
const qint64 maxKeyBytes = 64 * 1024;

struct KeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
struct BioFree {
    void operator()(BIO *bio) const { BIO_free(bio); }
};

bool fail(QString *why, const QString &text)
{
    // The caller may pass null when it does not need the reason.
    if (why)
        *why = text;
    return false;
}

} // namespace

bool XUpdateSignature::verify(const QString &package, const QByteArray &signature, const QString &keyFile,
                              QString *why)
{
    QFile keyText(keyFile);
    // The size is tested before reading, which bounds the memory used and keeps the cast to int
    // below in range.
    if (!keyText.open(QIODevice::ReadOnly) || keyText.size() > maxKeyBytes)
        return fail(why, QStringLiteral("no trusted key in %1").arg(keyFile));
    const QByteArray pem = keyText.readAll();
    // The BIO reads from the array without copying it, so pem must outlive it; being declared
    // first, it is destroyed later.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    std::unique_ptr<EVP_PKEY, KeyFree> key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key)
        return fail(why, QStringLiteral("%1 holds no public key").arg(keyFile));
    if (signature.isEmpty())
        return fail(why, QStringLiteral("the package has no signature"));

    QFile file(package);
    if (!file.open(QIODevice::ReadOnly))
        return fail(why, QStringLiteral("cannot read %1").arg(package));
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
        return fail(why, QStringLiteral("the key cannot check signatures"));
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(chunkBytes);
        // An empty chunk alone does not tell a failed read from the end of the data; the file's
        // error state does.
        if (chunk.isEmpty() && file.error() != QFile::NoError)
            return fail(why, QStringLiteral("cannot read %1").arg(package));
        if (EVP_DigestVerifyUpdate(context.get(), chunk.constData(), size_t(chunk.size())) != 1)
            return fail(why, QStringLiteral("the package cannot be checked"));
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(signature.constData());
    // The call gives 1 for a match, 0 for a mismatch and may give a negative value on error, so a
    // plain truth test would accept errors.
    if (EVP_DigestVerifyFinal(context.get(), bytes, size_t(signature.size())) != 1)
        return fail(why, QStringLiteral("the signature does not match the package"));
    return true;
}
