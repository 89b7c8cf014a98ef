#pragma once
// The recording fake plug-in loaded into the test process, with its call log.

#include <QStringList>
#include <QTemporaryDir>

#include "kkmplugin.h"

class FakePlugin
{
public:
    // Points FAKE_KKMPLUGIN_LOG at a fresh file for this object's lifetime.
    FakePlugin();
    ~FakePlugin();

    KkmPlugin *plugin() const;
    // One line per plug-in call since construction: "Operation arg1 arg2 ...".
    QStringList calls() const;

private:
    QTemporaryDir dir_;
    QString log_;
};

// Collects the program's log messages while it lives.
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    QStringList messages() const;
    bool contains(const QString &text) const;
};
