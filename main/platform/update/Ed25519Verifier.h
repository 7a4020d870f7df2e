#pragma once
// Checks an update archive against the product's public key: an Ed25519 detached signature over
// the whole file, both given in standard base64. There is no way around it: a missing key, a
// missing or malformed signature and an unreadable file all fail. It reads the whole file, so
// callers run it off the main thread.

#include <QString>

namespace Ed25519Verifier {

bool verify(const QString& path, const QString& signatureBase64, const QString& publicKeyBase64);

// Whether the text is a well-formed public key (32 bytes of base64).
bool isPublicKey(const QString& publicKeyBase64);

} // namespace Ed25519Verifier
