#pragma once

#include <QLabel>

// A label that elides its text to its width and then shows the whole text as
// its tooltip; layouts may shrink it to any width.
class SqueezedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit SqueezedLabel(QWidget *parent = nullptr);
    explicit SqueezedLabel(const QString &text, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    QString fullText() const { return fullText_; }

public slots:
    void setText(const QString &text);
    void clear();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void squeeze();

    QString fullText_;
};
