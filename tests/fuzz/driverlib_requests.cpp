// The driver-library plug-in executing requests over the scripted driver
// double: any request arguments and any results, numbers and texts the
// driver's calls give end in an answer of the control envelope (an error
// element with a numeric id, then the command's element), never a crash.
//
// Input: an operation byte, the request's arguments (two 8-byte numbers,
// four small numbers, a text: a length byte and its bytes as UTF-8), then
// scripts for the driver calls the operation makes: a call byte (among the
// calls a first unscripted run made), a kind byte and its payload.

#include "driverlib/kkmplugin.h"
#include "fakeregncontrol.h"
#include "fuzzinput.h"
#include "fuzzqt.h"

#include <QLibrary>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Reads past the end give zeros, so every field has a defined value however short the input is,
// and an input cut anywhere still makes a full request.
struct Input : fuzz::ByteReader {
    qint64 number()
    {
        quint64 value = 0;
        // Lowest byte first: 2C 01 and six zeros give 300. The cast comes before the shift because
        // a plain int cannot be shifted by 32 or more.
        for (int i = 0; i < 8; ++i)
            value |= quint64(byte()) << (8 * i);
        return qint64(value);
    }
    QByteArray bytes()
    {
        QByteArray out;
        // The length byte allows at most 255 bytes. The check for the end keeps a cut input from
        // being padded with zeros up to its stated length.
        for (size_t n = byte(); n > 0 && !empty(); --n)
            out += char(byte());
        return out;
    }
};

// One set serves both runs of a request. text is raw decoded as UTF-8, so bytes that are not valid
// UTF-8 reach an operation unchanged only through raw.
struct Args {
    qint64 a, b;
    quint8 s1, s2, s3, s4;
    QByteArray raw;
    QString text;
};

using Request = std::function<QDomDocument(KkmPluginDevice &, const Args &)>;

// Any value the enumerations can hold, those the server never sends included.
QKkmDefines::DocumentType document(quint8 v)
{
    return QKkmDefines::DocumentType(v % 4);
}

QKkmDefines::DocTypeCheck kind(quint8 v)
{
    return QKkmDefines::DocTypeCheck(v % 8);
}

// The first input byte picks a row by remainder, so the order of rows is part of what a stored
// input means. A row put in the middle shifts all those after it; one added at the end leaves
// bytes below the old count as they were.
const std::vector<Request> &requests()
{
    using P = KkmPluginDevice;
    static const std::vector<Request> all = {
        [](P &p, const Args &) { return p.GetStatus(); },
        [](P &p, const Args &) { return p.Beep(); },
        [](P &p, const Args &x) { return p.getMoneyReg(x.a); },
        [](P &p, const Args &x) { return p.getOperReg(x.a); },
        [](P &p, const Args &x) { return p.CutCheck(x.s1 & 1); },
        [](P &p, const Args &x) { return p.FeedDocument(qint8(x.s1), document(x.s2)); },
        [](P &p, const Args &) { return p.XReport(); },
        [](P &p, const Args &) { return p.ZReport(); },
        [](P &p, const Args &) { return p.SectionReport(); },
        [](P &p, const Args &x) { return p.CashIn(x.a); },
        [](P &p, const Args &x) { return p.CashOut(x.a); },
        [](P &p, const Args &) { return p.GetNotClearedSumma(); },
        [](P &p, const Args &x) {
            // s1 and s2 together fill 16 bits and go negative from s2 = 0x80 on: 0x01 and 0x80
            // give 0x8001, which is -32767. The quotients make further sums out of a and b without
            // spending more input.
            return p.CloseCheck(x.a, x.text, qint16(x.s1 | x.s2 << 8), x.b, x.a / 3, x.b / 7, qint8(x.s1),
                                qint8(x.s2), qint8(x.s3), qint8(x.s4));
        },
        [](P &p, const Args &x) { return p.CloseCheckV2(x.text, x.s1, x.s2, x.a, x.b, x.a / 5, x.b / 3, x.a / 7); },
        [](P &p, const Args &x) {
            return p.DiscountCheck(x.a, x.text, qint8(x.s1), qint8(x.s2), qint8(x.s3), qint8(x.s4));
        },
        [](P &p, const Args &) { return p.ChancelCheck(); },
        [](P &p, const Args &) { return p.SubTotal(); },
        [](P &p, const Args &) { return p.RepeatDocument(); },
        [](P &p, const Args &) { return p.ContinuePrint(); },
        [](P &p, const Args &x) { return p.PrintTextLine(x.text, document(x.s1)); },
        [](P &p, const Args &x) { return p.PrintTextLineLong(x.text, document(x.s1)); },
        [](P &p, const Args &x) { return p.OpenCashBox(x.s1); },
        [](P &p, const Args &x) { return p.PrintTextLineFont(x.text, document(x.s1), x.s2); },
        [](P &p, const Args &x) { return p.LoadImageLine(x.s1, x.raw); },
        [](P &p, const Args &x) { return p.PrintImage(x.s1, x.s2); },
        [](P &p, const Args &x) { return p.PrintTextLineBold(x.text, document(x.s1)); },
        [](P &p, const Args &) { return p.OpenSession(); },
        [](P &p, const Args &) { return p.OpenSessionFN(); },
        [](P &p, const Args &x) { return p.SetTLV(quint16(x.a), quint16(x.b), x.raw); },
        [](P &p, const Args &) { return p.StartDoCorrectionCheck(); },
        [](P &p, const Args &x) { return p.CorrectionCheck(x.a, kind(x.s1)); },
        [](P &p, const Args &x) { return p.OpenCheck(x.text, kind(x.s1), x.s2 & 1); },
        [](P &p, const Args &) { return p.GetLastFiscalDocID(); },
        [](P &p, const Args &x) { return p.GetFiskalMarkById(quint32(x.a)); },
        [](P &p, const Args &) { return p.Get_num_sale_check(); },
        [](P &p, const Args &) { return p.Get_num_returnsale_check(); },
        [](P &p, const Args &) { return p.Get_num_buy_check(); },
        [](P &p, const Args &) { return p.Get_num_returnbuy_check(); },
        [](P &p, const Args &) { return p.PrintClishe(); },
        [](P &p, const Args &) { return p.PrintReklama(); },
        [](P &p, const Args &x) { return p.PrintQR(x.text); },
        [](P &p, const Args &x) {
            // s1 serves twice: its low three bits choose the operation and its high four the last
            // argument, 0 to 15. For example, 0x5A gives operation 2 and argument 5.
            return p.FiskalOperation(KkmPlugin::OperationType(x.s1 % 8), x.text, x.a, x.b, qint8(x.s2), qint8(x.s3),
                                     qint8(x.s4), qint8(x.s1 >> 4));
        },
    };
    return all;
}

// Both are set once at start and live as long as the process. Between runs only the double is
// reset; the plug-in object stays the same.
FakeRegnControl *fake = nullptr;
KkmPluginDevice *plugin = nullptr;

// A register on line whose reports are refused: a report under way is
// waited for in real time, which the fuzzer cannot afford.
void online()
{
    fake->reset();
    fake->setNumbers("get_DeviceEnabled", {1});
    fake->setResult("Report", -1);
}

// The error element must be a direct child of the root, and a missing or empty id fails the number
// check as well. An empty document already fails at the first check, since a null root has no
// children.
void checkAnswer(const QDomDocument &answer)
{
    const QDomElement root = answer.documentElement();
    const QDomElement error = root.firstChildElement(QStringLiteral("error"));
    if (error.isNull())
        fuzz::broken(QStringLiteral("an answer without its error element: ") + answer.toString());
    bool numeric = false;
    error.attribute(QStringLiteral("id")).toLongLong(&numeric);
    if (!numeric)
        fuzz::broken(QStringLiteral("an answer whose id is no number: ") + answer.toString());
    // Only an element after the error counts, so the order matters; its name is not compared.
    if (error.nextSiblingElement().isNull())
        fuzz::broken(QStringLiteral("an answer without its command element: ") + answer.toString());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initQt(argc, argv);
    const QString path = QStringLiteral(FAKE_REGN_DIR "/libregn.so");
    QLibrary library(path);
    if (!library.load())
        fuzz::broken(library.errorString());
    // The plug-in gets the same path, so that the double scripted here is the one its calls reach.
    // The pointer outlives the local QLibrary, whose destructor does not unload the library.
    fake = reinterpret_cast<FakeRegnControlFunction>(library.resolve(FAKE_REGN_CONTROL_SYMBOL))();
    plugin = new KkmPluginDevice(path);
    // No time passes, so the port is never left idle.
    const QDateTime now = QDateTime::currentDateTime();
    plugin->setClock([now] { return now; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input input{{data, size}};
    const Request &request = requests()[input.byte() % requests().size()];
    // Braces evaluate their items left to right, which ties the reads to the input's layout: a at
    // byte 1, b at 9, the small numbers at 17 to 20, the text's length at 21. Function arguments
    // would have no fixed order.
    Args args{input.number(), input.number(), input.byte(), input.byte(), input.byte(), input.byte(), {}, {}};
    args.raw = input.bytes();
    args.text = QString::fromUtf8(args.raw);

    online();
    // The first run uses only the defaults from online(), and its answer must hold up too. Its
    // calls become the choices for scripting.
    checkAnswer(request(*plugin, args));
    std::vector<std::string> called;
    std::set<std::string> seen;
    // Keeps the order of first use, so a call byte means the same call each time: A, B, A leaves
    // A, B.
    for (const FakeRegnControl::Call &call : fake->calls())
        if (seen.insert(call.op).second)
            called.push_back(call.op);
    // With no calls there is nothing to script, and the remainder below would divide by zero.
    if (called.empty())
        return 0;

    // Must come before the scripts, which are laid over these defaults.
    online();
    while (!input.empty()) {
        const std::string &op = called[input.byte() % called.size()];
        const uint8_t kind = input.byte();
        // Keeps the refusal set by online(). The call and kind bytes are spent, but a payload is
        // not skipped: its bytes are read as the next script.
        if (op == "Report")
            continue;
        switch (kind % 4) {
        case 0:
            fake->setResult(op, int(int8_t(input.byte())));
            break;
        case 1: {
            std::vector<double> numbers;
            // Bits 2 and 3 of kind give one to four numbers: kind 9 is case 1 with 9 / 4 % 4 = 2,
            // so three. Each takes eight bytes but keeps the low 32 bits, in hundredths: D2 04 and
            // zeros give 12.34.
            for (int i = kind / 4 % 4; i >= 0; --i)
                numbers.push_back(double(qint32(input.number())) / 100.0);
            fake->setNumbers(op, numbers);
            break;
        }
        case 2:
            fake->setText(op, QString::fromUtf8(input.bytes()).toStdWString());
            break;
        default:
            // The braces also fix the order of the two reads; each result is a signed byte, -128
            // to 127.
            fake->queueResults(op, {int(int8_t(input.byte())), int(int8_t(input.byte()))});
            break;
        }
    }
    checkAnswer(request(*plugin, args));
    return 0;
}
