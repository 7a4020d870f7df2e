/*
 * Decodes the base64 key and signature to exact lengths, maps the archive into memory and has
 * libsodium check the detached signature over all of it. A step that fails ends in false, so the
 * caller learns that the check failed but not why. Both public functions call sodium_init
 * themselves, so no set-up call has to come first.
 */
#include "Ed25519Verifier.h"

#include <QByteArray>
#include <QFile>

#include <sodium.h>

#include <optional>

namespace Ed25519Verifier {

namespace {

// Exactly size bytes of base64, or none.
std::optional<QByteArray> decode(const QString& text, std::size_t size) {
    const QByteArray ascii = text.trimmed().toLatin1();
    QByteArray bytes(static_cast<qsizetype>(size) + 1, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), ascii.constData(),
                          ascii.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    // With an end pointer given, the decoder stops at a character outside the alphabet and still
    // reports success, so the text must also be used up. A 32-byte key takes 44 characters, the
    // last one padding.
    if (length != size || end != ascii.constData() + ascii.size()) return std::nullopt;
    bytes.truncate(static_cast<qsizetype>(size));
    return bytes;
}

} // namespace

bool isPublicKey(const QString& publicKeyBase64) {
    // A repeated sodium_init returns 1, so only a negative result is a failure.
    if (sodium_init() < 0) return false;
    return decode(publicKeyBase64, crypto_sign_PUBLICKEYBYTES).has_value();
}

bool verify(const QString& path, const QString& signatureBase64, const QString& publicKeyBase64) {
    if (sodium_init() < 0) return false;
    const std::optional<QByteArray> key = decode(publicKeyBase64, crypto_sign_PUBLICKEYBYTES);
    const std::optional<QByteArray> signature = decode(signatureBase64, crypto_sign_BYTES);
    if (!key || !signature) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0) return false;
    const uchar* bytes = file.map(0, file.size());
    if (!bytes) return false;
    const bool valid =
        crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->constData()), bytes,
                                    static_cast<unsigned long long>(file.size()),
                                    reinterpret_cast<const unsigned char*>(key->constData())) == 0;
    file.unmap(const_cast<uchar*>(bytes));
    return valid;
}

} // namespace Ed25519Verifier
