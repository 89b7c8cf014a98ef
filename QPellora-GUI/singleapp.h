#pragma once
// The operator program's application object with its single-instance guard:
// a shared memory segment that the first instance creates and polls for short
// messages that later instances leave there.

#include <QApplication>
#include <QSharedMemory>
#include <QStringList>

class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    SingleApplication(int &argc, char **argv, const QString &key);
    ~SingleApplication() override;

    // True when another process holds the guard.
    bool isRunning() const { return anotherInstance_; }

    // Queues a message for the first instance; false in the first instance
    // itself, or when the message cannot be queued whole.
    bool sendMessage(const QString &message);

public slots:
    void checkForMessage();

signals:
    void messageAvailable(QStringList messages);

private:
    bool anotherInstance_ = false;
    QSharedMemory memory_;
};
