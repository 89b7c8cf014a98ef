/*
 * Keeps the whole text apart from the one QLabel displays and works the displayed text out again
 * from it. Setting a text and every resize event end in squeeze, which needs the current width and
 * font.
 */
#include "qt_squeezedlabel.h"

#include <QFontMetrics>

SqueezedLabel::SqueezedLabel(QWidget *parent)
    : QLabel(parent)
{
}

SqueezedLabel::SqueezedLabel(const QString &text, QWidget *parent)
    : QLabel(parent), fullText_(text)
{
    squeeze();
}

QSize SqueezedLabel::minimumSizeHint() const
{
    QSize hint = QLabel::minimumSizeHint();
    // QLabel's own minimum would stop the layout at the width of the text shown now.
    hint.setWidth(-1);
    return hint;
}

void SqueezedLabel::setText(const QString &text)
{
    fullText_ = text;
    squeeze();
}

void SqueezedLabel::clear()
{
    if (!fullText_.isNull())
        fullText_ = QString();
    QLabel::clear();
}

void SqueezedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    squeeze();
}

void SqueezedLabel::squeeze()
{
    const QString elided = fontMetrics().elidedText(fullText_, Qt::ElideRight, width());
    if (elided == fullText_) {
        QLabel::setText(fullText_);
        setToolTip(QString());
    } else {
        QLabel::setText(elided);
        setToolTip(fullText_);
    }
}
