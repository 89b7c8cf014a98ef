// Printing (lines, long texts, the header, QR codes, copies) and the
// register's peripherals: bell, cutter, paper feed, drawer.
#include "kkmplugin.h"

#include <QtDebug>
#include <string>

#include "../common/qcontrolprotocol.h"
#include "iregn.h"
#include "regntypes.h"

namespace {

using Nox::Regn::IRegn;
using Values = QMap<QString, QString>;
// Makes the class's check available by its short name to the free functions here, which are not
// members.
constexpr bool (*ok)(int) = &KkmPluginDevice::ok;

const QString lineBreak = QStringLiteral("#kkm_br#");
constexpr double QrScale = 400.0;
// The register prints the code itself, the driver draws it should that fail.
constexpr int RegisterThenPicture = 2;

// The member pointer chooses the print call: PrintString for plain lines, PrintFormattedText where
// font settings were made before. A refused caption skips the print, so the result read afterwards
// is the caption's.
bool printWith(IRegn &regn, const QString &text, int (IRegn::*print)())
{
    // A named string, so the pointer from c_str() stays valid until the print call has returned.
    const std::wstring caption = text.toStdWString();
    return ok(regn.put_Caption(caption.c_str())) && ok((regn.*print)());
}

} // namespace

QDomDocument KkmPluginDevice::Beep()
{
    // The call's return value is dropped here because runOperation reads the driver's result
    // itself after the run.
    return runOperation(QStringLiteral("ГУДОК"), QStringLiteral("Beep"), [](IRegn &regn, Values &) { regn.Beep(); });
}

QDomDocument KkmPluginDevice::CutCheck(bool fullCut)
{
    return runOperation(QStringLiteral("ОБРЕЗКА ЧЕКА"), QStringLiteral("CutCheck"),
                        [fullCut](IRegn &regn, Values &) { fullCut ? regn.FullCut() : regn.PartialCut(); });
}

// The drawer number of the request is ignored: any number leads to the same OpenDrawer call.
QDomDocument KkmPluginDevice::OpenCashBox(quint8)
{
    return runOperation(QStringLiteral("ОТКРЫТЬ ДЕНЕЖНЫЙ ЯЩИК"), QStringLiteral("OpenCashBox"),
                        [](IRegn &regn, Values &) { regn.OpenDrawer(); });
}

QDomDocument KkmPluginDevice::RepeatDocument()
{
    return runOperation(QStringLiteral("ПОВТОР ПОСЛЕДНЕГО ДОКУМЕНТА"), QStringLiteral("RepeatDocument"),
                        [](IRegn &regn, Values &) { regn.PrintLastCheckCopy(); });
}

// Each line's result is read after it; the first that fails ends the feed.
QDomDocument KkmPluginDevice::FeedDocument(qint8 lines, QKkmDefines::DocumentType)
{
    const QString element = QStringLiteral("FeedDocument");
    qCritical().noquote() << QStringLiteral("Команда <ПРОТЯЖКА>");
    // The steps of runOperation are written out here because it reads the result once after the
    // run, while a feed needs it after each line.
    if (openPort() != 0)
        return noLink(element);
    return guarded(element, [&] {
        // An empty caption makes each PrintString a blank line. It is set once, so the loop must
        // not change it.
        driver->put_Caption(L"");
        // No line fed: nothing to report, not even "no errors".
        int code = 0;
        QString text;
        // With lines = 3 and a failure on the second, the third is not printed and the second's
        // code is answered. Zero or a negative count skips the loop and answers "0" with an empty
        // text.
        for (int i = 0; i < lines && code == 0; ++i) {
            driver->PrintString();
            readStatus(*driver, code, text);
        }
        // Set even when a line failed, unlike in PrintTextLineLong.
        lastCommandTime = now();
        return QControlProtocol::compileAnswerByRequest(QString::number(code), text, element);
    });
}

QDomDocument KkmPluginDevice::PrintTextLine(const QString &text, QKkmDefines::DocumentType)
{
    return runOperation(QStringLiteral("ПЕЧАТЬ СТРОКИ"), QStringLiteral("PrintTextLine"),
                        [&](IRegn &regn, Values &) { printWith(regn, text, &IRegn::PrintString); });
}

QDomDocument KkmPluginDevice::PrintTextLineLong(const QString &text, QKkmDefines::DocumentType)
{
    const QString title = QStringLiteral("ПЕЧАТЬ ТЕКСТА");
    const QString element = QStringLiteral("PrintTextLineLong");
    qCritical().noquote() << QStringLiteral("Команда <%1>").arg(title);
    if (openPort() != 0)
        return noLink(element);
    return guarded(element, [&] {
        int code = 0;
        // Outlives the loop so that the success answer can carry the last line's description. The
        // split keeps empty pieces: "A#kkm_br##kkm_br#B" prints A, a blank line and B, and an
        // empty text still prints one blank line.
        QString description;
        // Empty pieces are empty lines.
        for (const QString &piece : text.split(lineBreak, Qt::KeepEmptyParts, Qt::CaseSensitive)) {
            const std::wstring caption = piece.toStdWString();
            driver->put_Caption(caption.c_str());
            driver->PrintString();
            readStatus(*driver, code, description);
            // The first line that fails ends the text; the text is not done,
            // so the last-command time stays.
            if (code != 0)
                return QControlProtocol::compileAnswerByRequest(QString::number(code), description, element);
        }
        // Reached only when each line gave code 0, which is why the answer below can use a fixed
        // "0".
        lastCommandTime = now();
        qCritical().noquote() << QStringLiteral("Команда <%1> finished").arg(title);
        return QControlProtocol::compileAnswerByRequest(QStringLiteral("0"), description, element);
    });
}

QDomDocument KkmPluginDevice::PrintTextLineBold(const QString &text, QKkmDefines::DocumentType)
{
    return runOperation(
        QStringLiteral("ПЕЧАТЬ СТРОКИ BOLD"), QStringLiteral("PrintTextLineBold"),
        [&](IRegn &regn, Values &) {
            // The font settings must precede the print they apply to. The chain stops at the first
            // refusal, so a line is not printed with half of its settings and the result read is
            // that of the refused call.
            ok(regn.put_FontBold(1)) && ok(regn.put_FontDblHeight(1)) && ok(regn.put_FontDblWidth(1))
                && printWith(regn, text, &IRegn::PrintFormattedText);
        },
        [](IRegn &regn) {
            // Runs after the result was read, so these calls cannot hide the print's own result.
            // Without them a later PrintTextLineFont, which prints through the same
            // PrintFormattedText, would inherit bold and double size.
            regn.put_FontBold(0);
            regn.put_FontDblHeight(0);
            regn.put_FontDblWidth(0);
        });
}

QDomDocument KkmPluginDevice::PrintTextLineFont(const QString &text, QKkmDefines::DocumentType, quint8 font)
{
    // The log line carries the font number, so it is written here and runOnPort is used, which
    // adds no title line of its own.
    qCritical().noquote() << "Команда <ПЕЧАТЬ СТРОКИ ЗАДАННЫМ ШРИФТОМ #" << font << ">";
    return runOnPort(
        QStringLiteral("PrintTextLineFont"),
        [&](IRegn &regn, Values &) {
            // A refused font skips the print. The restoring call then sets font 0 again, whether
            // or not the line was printed.
            ok(regn.put_ReceiptFont(font)) && printWith(regn, text, &IRegn::PrintFormattedText);
        },
        [](IRegn &regn) { regn.put_ReceiptFont(0); });
}

// Both print the header the register holds.
QDomDocument KkmPluginDevice::PrintClishe()
{
    return runOperation(QStringLiteral("ПЕЧАТЬ КЛИШЕ"), QStringLiteral("PrintClishe"),
                        [](IRegn &regn, Values &) { regn.PrintHeader(); });
}

QDomDocument KkmPluginDevice::PrintReklama()
{
    return runOperation(QStringLiteral("ПЕЧАТЬ РЕКЛАМЫ"), QStringLiteral("PrintReklama"),
                        [](IRegn &regn, Values &) { regn.PrintHeader(); });
}

QDomDocument KkmPluginDevice::PrintQR(const QString &data)
{
    qCritical().noquote() << "Команда <ПЕЧАТЬ QR Code>" << QStringLiteral("\"%1\"").arg(data);
    return runOnPort(QStringLiteral("PrintQR"), [&](IRegn &regn, Values &) {
        const std::wstring code = data.toStdWString();
        // Type, print type, data and scale all have to be accepted before PrintBarcode is called;
        // the first refusal ends the chain and becomes the answer's result.
        ok(regn.put_BarcodeType(Nox::Regn::BarcodeQr)) && ok(regn.put_BarcodePrintType(RegisterThenPicture))
            && ok(regn.put_Barcode(code.c_str())) && ok(regn.put_Scale(QrScale)) && ok(regn.PrintBarcode());
    });
}

// Pictures and the continuation of an interrupted print are not offered:
// "0" would report a print that never happened as done.
QDomDocument KkmPluginDevice::ContinuePrint()
{
    return unsupported(QStringLiteral("ContinuePrint"), QStringLiteral("ПРОДОЛЖИТЬ ПЕЧАТЬ"));
}

QDomDocument KkmPluginDevice::LoadImageLine(quint8, const QByteArray &)
{
    // The dots are dropped, not stored, so PrintImage has nothing to print and answers in the same
    // way.
    return unsupported(QStringLiteral("LoadImageLine"), QStringLiteral("ЗАГРУЗКА СТРОКИ ИЗОБРАЖЕНИЯ"));
}

QDomDocument KkmPluginDevice::PrintImage(quint8, quint8)
{
    return unsupported(QStringLiteral("PrintImage"), QStringLiteral("ПЕЧАТЬ ИЗОБРАЖЕНИЯ"));
}
