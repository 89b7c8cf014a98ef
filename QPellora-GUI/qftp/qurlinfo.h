#pragma once
// One entry of an FTP listing.

#include <QDateTime>
#include <QMetaType>
#include <QString>

class QUrlInfo
{
public:
    QUrlInfo() = default;

    QString name() const { return name_; }
    bool isFile() const { return type_ == '-'; }
    QDateTime lastModified() const { return lastModified_; }
    bool isValid() const { return type_ != 0; }

    // One line of a Unix-style LIST answer ("-rw-r--r-- 1 u g 5 Dec 18 19:52 a.txt");
    // an invalid entry for anything else. `now` places dates that carry no year.
    static QUrlInfo fromListLine(const QString &line, const QDateTime &now);

private:
    QString name_;
    char type_ = 0;
    QDateTime lastModified_;
};

Q_DECLARE_METATYPE(QUrlInfo)
