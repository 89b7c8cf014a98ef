#pragma once
// The request history's cells: the time in a fixed format, and each stored
// request and answer document as a short readable rich text.

#include <QDomElement>
#include <QStyledItemDelegate>

class XDateTimeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    XDateTimeDelegate(QString format, QObject *parent = nullptr);
    QString displayText(const QVariant &value, const QLocale &locale) const override;

private:
    QString format_;
};

// Draws the rich text of a stored document over the row's shade.
class XRichTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    virtual QString richText(const QString &stored) const = 0;
};

class XRequestDelegate : public XRichTextDelegate
{
    Q_OBJECT
public:
    using XRichTextDelegate::XRichTextDelegate;
    QString getCommand(const QString &request) const;
    QString convertXML2Human(QDomElement command) const;

protected:
    QString richText(const QString &stored) const override { return getCommand(stored); }
};

class XAnswerDelegate : public XRichTextDelegate
{
    Q_OBJECT
public:
    using XRichTextDelegate::XRichTextDelegate;
    QString getAnswer(const QString &answer) const;
    QString convertXML2Human(QDomElement root) const;

protected:
    QString richText(const QString &stored) const override { return getAnswer(stored); }
};
