/*
 * Turns register parameters into lines of text and back. The writer flattens each text to one
 * line, because the reader works line by line and gives up the whole file at the first bad one.
 */
#include "paramfile.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace Formdeck {

namespace {

const QString valueWord = QStringLiteral("value");
const QString captionWord = QStringLiteral("caption");
// Begins with "#", so readParamFile() passes over it.
const QString header = QStringLiteral("# Параметры ККТ: value или caption, номер, \"=\", значение\n");

}  // namespace

QString writeParamFile(const QVector<ParamEntry> &entries)
{
    QString text = header;
    for (const ParamEntry &entry : entries) {
        const QString &word = entry.parameter.kind == RegisterParameter::Value ? valueWord : captionWord;
        QString line = entry.text;
        // A line break inside a text would start a new line that the reader takes for a faulty
        // entry.
        line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        text += word + QLatin1Char(' ') + QString::number(entry.parameter.number) + QLatin1Char('=') + line
                + QLatin1Char('\n');
    }
    return text;
}

bool readParamFile(const QString &text, QVector<ParamEntry> *entries, QString *error)
{
    // Exactly one blank after the word and none around the number, whose six digits at most fit an
    // int. Only the first "=" separates: "caption 121=A=B" gives the text "A=B".
    static const QRegularExpression entryLine(QStringLiteral("^(value|caption) (\\d{1,6})=(.*)$"));
    // Collected aside, so the caller's entries stay untouched when a later line fails.
    QVector<ParamEntry> read;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Skipped lines are counted too, so i + 1 in a message is the line's place in the file.
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Splitting at "\n" leaves the "\r" of a CR LF file, which would otherwise end up in the
        // text.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpressionMatch match = entryLine.match(line);
        if (!match.hasMatch()) {
            *error = QCoreApplication::translate("Formdeck", "Строка %1: ожидается \"value N=значение\" или "
                                                             "\"caption N=текст\"")
                         .arg(i + 1);
            return false;
        }
        ParamEntry entry;
        entry.parameter.kind = match.captured(1) == valueWord ? RegisterParameter::Value : RegisterParameter::Caption;
        entry.parameter.number = match.captured(2).toInt();
        entry.text = match.captured(3);
        if (entry.parameter.kind == RegisterParameter::Value) {
            // Captions may be any text, even empty; a value must parse as a number, so an empty
            // one is refused.
            bool number = false;
            entry.text.toDouble(&number);
            if (!number) {
                *error = QCoreApplication::translate("Formdeck", "Строка %1: значение %2 не число")
                             .arg(i + 1)
                             .arg(entry.parameter.number);
                return false;
            }
        }
        read.append(entry);
    }
    *entries = read;
    return true;
}

}  // namespace Formdeck
