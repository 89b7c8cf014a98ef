/*
 * Turns a password into a salted PBKDF2 string and checks an entered password against a stored
 * one. askAccess() shows the prompt and hands the entry to checkAccess(), which lets grants()
 * compare it and then rewrites a plain stored value through protect(). Both grants() and
 * isProtected() rely on parse() to tell the two stored forms apart, so they cannot disagree about
 * a value.
 */
#include "accesspassword.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "osettings.h"

namespace {

const QString scheme = QStringLiteral("pbkdf2-sha256");
const QChar separator = QLatin1Char('$');
// A stored value comes from a file anyone with write access may edit: a round
// count past this is not ours and must not stall the window.
constexpr int maxRounds = 10000000;

// The password is hashed as UTF-8, so the same text gives the same key whatever the system locale
// is. An empty result means OpenSSL reported a failure; a real key has hashBytes bytes.
QByteArray derive(const QString &password, const QByteArray &salt, int rounds)
{
    const QByteArray text = password.toUtf8();
    QByteArray key(QPasswordDigestor::hashBytes, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(text.constData(), text.size(),
                                     reinterpret_cast<const unsigned char *>(salt.constData()), salt.size(),
                                     rounds, EVP_sha256(), key.size(), reinterpret_cast<unsigned char *>(key.data()));
    return ok == 1 ? key : QByteArray();
}

// The sizes must match before CRYPTO_memcmp runs, because it reads the same number of bytes from
// both arrays.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), a.size()) == 0;
}

struct Protected {
    int rounds = 0;
    QByteArray salt;
    QByteArray hash;
};

// Accepts exactly four parts, such as "pbkdf2-sha256$100000$salt$hash"; Base64 has no '$', so the
// split is unambiguous. On false, `out` may be partly filled and must not be used.
bool parse(const QString &stored, Protected &out)
{
    const QStringList parts = stored.split(separator);
    if (parts.size() != 4 || parts[0] != scheme)
        return false;
    bool ok = false;
    out.rounds = parts[1].toInt(&ok);
    if (!ok || out.rounds < 1 || out.rounds > maxRounds)
        return false;
    const auto decode = [](const QString &text, QByteArray &bytes) {
        const auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        bytes = result.decoded;
        return result.decodingStatus == QByteArray::Base64DecodingStatus::Ok && !bytes.isEmpty();
    };
    return decode(parts[2], out.salt) && decode(parts[3], out.hash) && out.hash.size() == QPasswordDigestor::hashBytes;
}

} // namespace

QString QPasswordDigestor::protect(const QString &password)
{
    QByteArray salt(saltBytes, '\0');
    // A new salt makes two calls with the same password return different strings, so stored values
    // are to be checked with grants(), not compared with each other.
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray hash = derive(password, salt, rounds);
    return QStringList{scheme, QString::number(rounds), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(hash.toBase64())}
        .join(separator);
}

bool QPasswordDigestor::isProtected(const QString &stored)
{
    Protected parsed;
    return parse(stored, parsed);
}

bool QPasswordDigestor::grants(const QString &stored, const QString &entered)
{
    Protected parsed;
    if (parse(stored, parsed)) {
        // The round count comes from the stored value, not from the class constant, so values
        // written with another count still match after the constant changes.
        const QByteArray hash = derive(entered, parsed.salt, parsed.rounds);
        return !hash.isEmpty() && sameBytes(hash, parsed.hash);
    }
    return sameBytes(stored.toUtf8(), entered.toUtf8());
}

bool QPasswordDigestor::checkAccess(OSettings &settings, const QString &entered)
{
    if (settings.pswd.isEmpty())
        return true;
    if (!grants(settings.pswd, entered))
        return false;
    if (!isProtected(settings.pswd)) {
        // grants() has just shown that the entry equals the plain value, so protecting the entry
        // keeps the same password. The next check then takes the protected branch.
        settings.pswd = protect(entered);
        settings.writeSetting(QStringLiteral("Connect/pswd"));
    }
    return true;
}

bool QPasswordDigestor::askAccess(QWidget *parent)
{
    OSettings settings;
    if (settings.pswd.isEmpty())
        return true;
    QInputDialog prompt(parent);
    prompt.setWindowTitle(QStringLiteral("Пароль на доступ к операции"));
    prompt.setLabelText(QStringLiteral("Введите пароль кассира-администратора:"));
    prompt.setTextEchoMode(QLineEdit::Password);
    prompt.setTextValue(QString());
    // QInputDialog has no accessor for its text field, so the field is looked up by type and may
    // be absent.
    if (auto *field = prompt.findChild<QLineEdit *>())
        field->setObjectName(QStringLiteral("lePassword"));
    if (prompt.exec() != QDialog::Accepted || prompt.textValue().isEmpty())
        return false;
    if (checkAccess(settings, prompt.textValue()))
        return true;
    // A box of its own: no parent window and no title.
    QMessageBox::warning(nullptr, QString(), QStringLiteral("Неправильный пароль кассира-операциониста"));
    return false;
}
