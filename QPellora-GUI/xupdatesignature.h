#pragma once
// Checks a downloaded update package against its detached signature before
// anything installs it: a SHA-256 signature (as `openssl dgst -sha256 -sign`
// makes it) by the key whose public half is installed with the program.

#include <QByteArray>
#include <QString>

namespace XUpdateSignature {

// True when `signature` signs the whole content of `package` under the PEM
// public key in `keyFile`; otherwise false with the reason in `why`.
bool verify(const QString &package, const QByteArray &signature, const QString &keyFile, QString *why);

} // namespace XUpdateSignature
