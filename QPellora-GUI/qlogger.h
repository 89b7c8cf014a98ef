#pragma once
// Daily text log and daily XML log of a program, in one log folder:
//   protocol-yyyyMMdd.log and protocol-xml-yyyyMMdd.log.
// Failures are passed over: a log that cannot be opened only loses its lines.

#include <QDate>
#include <QFile>
#include <QMutex>
#include <QObject>
#include <QTextStream>

class QLogger : public QObject
{
    Q_OBJECT
public:
    // `module` names the default log folder: "QPellora" or "DozerIduzu".
    explicit QLogger(const QString &module, QObject *parent = nullptr);

    // Empty: /var/log/ZelmarSoft/<installation subfolder><module>/. Otherwise
    // the text is used as it is, with the file names appended directly.
    void setPath(const QString &path);
    void reopen();

public slots:
    void write(const QString &line);
    void writeXML(const QString &line);
    void rotateLogs();

protected:
    // Local date of today; tests move it to see the day switch.
    virtual QDate today() const;

private:
    void rotateLocked();
    void append(QTextStream &stream, QFile &file, const QString &line);

    const QString module_;
    QFile log_;
    QFile xmlLog_;
    QDate date_;
    QString path_;
    QTextStream xmlStream_;
    QTextStream logStream_;
    QMutex lock_;
};
