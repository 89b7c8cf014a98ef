#pragma once

#include <QString>
#include <QTemporaryDir>

// Relocates every fixed system folder under a fresh temporary folder for the
// lifetime of the object, so tests never touch the real /etc or /var.
class TempRoot
{
public:
    TempRoot();
    ~TempRoot();
    TempRoot(const TempRoot &) = delete;
    TempRoot &operator=(const TempRoot &) = delete;

    QString path() const { return dir_.path(); }
    // Path of an absolute system path under the root, parents created.
    QString file(const QString &absolutePath) const;

private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool hadPrevious_;
};

// Folder of the built programs and plug-ins.
QString builtBinaryDir();
