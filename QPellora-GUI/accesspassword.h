#pragma once
// The operator program's access password (setting Connect/pswd).
//
// Stored form: "pbkdf2-sha256$<rounds>$<salt, base64>$<hash, base64>". A stored
// value in any other form is a password kept in plain text by an older
// settings file and is still accepted.
//
// The file is not named after the class: Qt's network module ships a header
// of that name.

#include <QString>

class OSettings;
class QWidget;

class QPasswordDigestor
{
public:
    static constexpr int rounds = 100000;
    static constexpr int saltBytes = 16;
    static constexpr int hashBytes = 32;

    // The protected form of `password` with a fresh random salt.
    static QString protect(const QString &password);

    static bool isProtected(const QString &stored);

    // True when `entered` is the password that `stored` keeps, protected or
    // plain. The comparison takes the same time wherever the texts differ.
    static bool grants(const QString &stored, const QString &entered);

    // The access check of the guarded windows: an empty stored password lets
    // everyone in; a granted plain one is rewritten in protected form at once.
    static bool checkAccess(OSettings &settings, const QString &entered);

    // The guarded windows' prompt: with a stored password, asks for it over
    // `parent` and checks it; a wrong one is told, an empty entry or a cancel
    // refuses silently.
    static bool askAccess(QWidget *parent);
};
