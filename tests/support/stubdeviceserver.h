#pragma once

#include <QString>
#include <QStringList>

class TempRoot;

// A device server stand-in at the fixed installation path (under the test's
// relocated root): each run records its folder and arguments, then waits to
// be stopped.
class StubDeviceServer
{
public:
    explicit StubDeviceServer(const TempRoot &root);

    // One line per run: "<folder>|<arguments>".
    QStringList runs() const;
    // Waits until `count` runs were recorded, within a generous bound.
    bool waitForRuns(int count) const;
    QString folder() const { return folder_; }

private:
    QString log_;
    QString folder_;
};
