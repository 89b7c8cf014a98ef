// The Vaviza-M plug-in's operations: identity, the runners that turn an
// answer frame into an answer document, and every KkmPlugin operation.

#include "kkmplugin.h"

#include "qbuildversion.h"

#include <QDebug>
#include <QLocale>
#include <QThread>

#include "qcontrolprotocol.h"

namespace {

const char *const ExchangeFailed = "Ошибка исполнения команды";
const char *const NoDevice = "Нет связи с устройством";
const char *const NoErrors = "Ошибок нет";
// Between the lines of a long text.
constexpr ulong LinePauseMs = 20;

// Builds the answer document of an operation. The code is written in decimal, so 0xFF reaches the
// client as "255"; without values the document carries just the code, the text and the name.
QDomDocument answer(int code, const QString &text, const QString &name,
                    const QMap<QString, QString> &values = {})
{
    return QControlProtocol::compileAnswerByRequest(QString::number(code), text, name, values);
}

// For an exchange that broke down on the link. A refusal by the register itself takes another way:
// the exchange succeeds and the parser supplies the register's own code and text.
QDomDocument failed(const QString &name)
{
    return answer(0xFF, ExchangeFailed, name);
}

QString num(quint64 v)
{
    return QString::number(v);
}

} // namespace

KkmPluginDevice::KkmPluginDevice()
{
    qDebug().noquote() << "KkmPluginDevice::KkmPluginDevice()" << "start";
    // The builder exists from the start so that an operation called before
    // init answers "no link" instead of touching a null object.
    m_commands = new QVavizaCommands;
    qDebug().noquote() << "KkmPluginDevice::KkmPluginDevice()" << "end";
}

KkmPluginDevice::~KkmPluginDevice()
{
    delete m_port;
    delete m_commands;
}

// ---------------------------------------------------------------- identity

QString KkmPluginDevice::versionFromBuildDate(const QString &dateText)
{
    return QBuildVersion::fromBuildDate(dateText, QStringLiteral("-linux"));
}

QString KkmPluginDevice::getPluginInfo()
{
    // The compiler fills in __DATE__ when it compiles this very file, so the version moves only
    // when this file is built again.
    return versionFromBuildDate(QStringLiteral(__DATE__));
}

QString KkmPluginDevice::getPluginType()
{
    return QStringLiteral("QPellora.VavizaM");
}

void KkmPluginDevice::setPluginMode(const QString &mode)
{
    m_pluginMode = mode;
}

QString KkmPluginDevice::getPluginMode()
{
    return m_pluginMode;
}

void KkmPluginDevice::setUserPassword(quint32 password)
{
    // Nothing is sent to the register here; the password goes to the frame builder.
    m_commands->setUserPassword(password);
}

// ------------------------------------------------------------------ runners

void KkmPluginDevice::confirmReady()
{
    // Asks after a completed command whether the register is ready or still holds something to
    // send. The outcome is only logged and never returned, because whatever comes back cannot undo
    // a command already carried out.
    const int result = sendENQ();
    if (result == LinkAck) {
        qDebug().noquote() << "ACK получен. Касса держит в порту какой-то ответ. Прочитаем его...";
        // Read and dropped. Left in the port, this pending answer could be taken for the reply to
        // the next command.
        QByteArray extra;
        getAnswer(extra);
        qDebug().noquote() << (extra.isEmpty() ? "В порту ничего не оказалось :(" : "Порт очищен");
    } else if (result == LinkNak) {
        qDebug().noquote() << "NAK получен. Касса готова к работе...";
    } else {
        // The register has carried the command out; its answer stands, so that
        // nobody repeats the command and prints twice.
        qWarning().noquote() << "Нет ответа на ENQ после выполнения команды; передаю ответ команды";
    }
    qDebug().noquote() << "Command correct.";
}

// Runner for commands whose answer is just a code and a text. It exchanges the frame, lets the
// register settle through confirmReady(), and only then parses. Whatever confirmReady() reads goes
// into its own buffer, so the reply kept here is not overwritten.
QDomDocument KkmPluginDevice::runSimpleCommand(const QByteArray &frame, const QString &name)
{
    QByteArray reply;
    if (doneCommand(frame, reply, false) != LinkOk) {
        qDebug().noquote() << "Command not correct";
        return failed(name);
    }
    confirmReady();
    int code = 0;
    QString text;
    m_state.parseSimpleAnswer(reply, code, text);
    qDebug().noquote() << "Command correct done.";
    return answer(code, text, name);
}

// Runner for commands that return data. The parser receives the reply, sets code and text through
// the references and returns the attributes to answer. Unlike runSimpleCommand() it does not call
// confirmReady(); a caller that needs it does so inside its parser.
QDomDocument KkmPluginDevice::runValue(const QByteArray &frame, const QString &name,
                                       const Parser &parser)
{
    QByteArray reply;
    if (doneCommand(frame, reply, false) != LinkOk)
        return failed(name);
    // The code starts at 0, which clients read as success, so a parser must set it whenever the
    // register refused the command.
    int code = 0;
    QString text;
    const QMap<QString, QString> values = parser(reply, code, text);
    return answer(code, text, name, values);
}

// Serves both kinds of register. The answer echoes the register number as "idReg", so a client can
// match the value to its request.
QDomDocument KkmPluginDevice::runGetReg(const QByteArray &frame, const QString &name, qint64 reg)
{
    // The answer name also chooses the parser. It must be spelled exactly "getMoneyReg" for a
    // money register; with another name the reply is parsed as an operation register.
    const bool money = name == "getMoneyReg";
    // Capturing by reference is sound because runValue() calls the parser before it returns and
    // does not hand it on.
    return runValue(frame, name, [&](const QByteArray &reply, int &code, QString &text) {
        const quint64 value = money ? m_state.parseMoneyRegAnswer(reply, code, text)
                                    : m_state.parseOperRegAnswer(reply, code, text);
        qWarning().noquote() << "RegId=" << reg << " value=" << value;
        return QMap<QString, QString>{{"Value", num(value)}, {"idReg", QString::number(reg)}};
    });
}

// Serves CashIn() as well as CashOut(): both replies go through the same parser and yield a
// document number, and the name alone tells the answers apart.
QDomDocument KkmPluginDevice::runCashOut(const QByteArray &frame, const QString &name)
{
    return runValue(frame, name, [this](const QByteArray &reply, int &code, QString &text) {
        return QMap<QString, QString>{{"DocNum", num(m_state.parseCashInOut(reply, code, text))}};
    });
}

QDomDocument KkmPluginDevice::runGetNotClearedSumma(const QByteArray &frame, const QString &name)
{
    return runValue(frame, name, [this](const QByteArray &reply, int &code, QString &text) {
        // Done inside the parser, so it runs only after a successful exchange and before the reply
        // is interpreted, the same order as in runSimpleCommand().
        confirmReady();
        const quint64 sum = m_state.parseGetNotClearedSummaAnswer(reply, code, text);
        // Written as a signed number on purpose instead of through num(). A sum whose 64 bits are
        // all set reads "-1" here, where num() would write 18446744073709551615.
        return QMap<QString, QString>{{"Value", QString::number(qint64(sum))}};
    });
}

// Shared by SubTotal() and CloseCheck(), whose replies both carry one amount, answered as "Money".
QDomDocument KkmPluginDevice::runSubTotal(const QByteArray &frame, const QString &name)
{
    return runValue(frame, name, [this](const QByteArray &reply, int &code, QString &text) {
        return QMap<QString, QString>{{"Money", num(m_state.parseSubTotalAnswer(reply, code, text))}};
    });
}

QDomDocument KkmPluginDevice::runOpenSessionFN(const QByteArray &frame, const QString &name)
{
    return runValue(frame, name, [this](const QByteArray &reply, int &code, QString &text) {
        // The first member of the triple depends on the command: here it is the new session
        // number, in runCorrectionCheck() the receipt number. The other two are the document
        // number and its sign in both cases.
        const QKkmVaviza_State::FiscalTriple t = m_state.parseOpenSessionFN(reply, code, text);
        return QMap<QString, QString>{{"newSessionFNId", num(t.first)},
                                      {"numberFD", num(t.fiscalDocNumber)},
                                      {"fiskalMark", num(t.fiscalSign)}};
    });
}

QDomDocument KkmPluginDevice::runCorrectionCheck(const QByteArray &frame, const QString &name)
{
    return runValue(frame, name, [this](const QByteArray &reply, int &code, QString &text) {
        const QKkmVaviza_State::FiscalTriple t = m_state.parseCorrectionCheck(reply, code, text);
        return QMap<QString, QString>{{"checkNumber", num(t.first)},
                                      {"numberFD", num(t.fiscalDocNumber)},
                                      {"fiskalMark", num(t.fiscalSign)}};
    });
}

QDomDocument KkmPluginDevice::runGetLastFdId(const QByteArray &frame, const QString &name)
{
    // Refreshes m_state before the query. The status answer is dropped, so a failed status does
    // not stop the query itself; the frame was already built by the caller.
    GetStatus();
    return runValue(frame, name, [this](const QByteArray &reply, int &code, QString &text) {
        return QMap<QString, QString>{{"id", num(m_state.parseFN_GetDocIdFromStatusFN(reply, code, text))}};
    });
}

QDomDocument KkmPluginDevice::runFindDocById(const QByteArray &frame, const QString &name)
{
    return runValue(frame, name, [this](const QByteArray &reply, int &code, QString &text) {
        const quint32 sign = m_state.parseFN_GetFiskalMarkFromGetDocById(reply, code, text);
        // The sign comes from the reply, while the document number is taken from m_state.
        // GetFiskalMarkById() must therefore have stored it there before this runner is called.
        return QMap<QString, QString>{{"fiskalMark", num(sign)},
                                      {"fiskalDocId", num(m_state.lastFiscalDocNumber)}};
    });
}

// --------------------------------------------------------------- operations

QDomDocument KkmPluginDevice::GetStatus()
{
    qWarning().noquote() << "Команда <ПОЛУЧИТЬ СТАТУС>";
    QByteArray reply;
    // The exchange result is not tested, unlike in the runners. The parser gets the reply in any
    // case, even an empty one, and the answer then shows whatever code and state it left.
    doneCommand(m_commands->GetStatus(), reply, false);
    int code = 0;
    QString text;
    // Updates m_state, which outlives this call: numDoc() later takes the mode and the last closed
    // session from it without asking the register again.
    m_state.parseFullState(reply, code, text);
    return answer(code, text, "getDeviceStatus", m_state.getStatusAsMap());
}

QDomDocument KkmPluginDevice::Beep()
{
    qWarning().noquote() << "Команда <ГУДОК>";
    return runSimpleCommand(m_commands->Beep(), "Beep");
}

QDomDocument KkmPluginDevice::getMoneyReg(qint64 reg)
{
    qWarning().noquote() << "Команда <ЗАПРОС ДЕНЕЖНОГО РЕГИСТРА>";
    return runGetReg(m_commands->getMoneyReg(reg), "getMoneyReg", reg);
}

QDomDocument KkmPluginDevice::getOperReg(qint64 reg)
{
    qWarning().noquote() << "Команда <ЗАПРОС ОПЕРАЦИОННОГО РЕГИСТРА>";
    return runGetReg(m_commands->getOperReg(reg), "getOperReg", reg);
}

QDomDocument KkmPluginDevice::CutCheck(bool fullCut)
{
    qWarning().noquote() << "Команда <ОБРЕЗКА ЧЕКА>";
    return runSimpleCommand(m_commands->CutCheck(fullCut), "CutCheck");
}

QDomDocument KkmPluginDevice::FeedDocument(qint8 lines, QKkmDefines::DocumentType doc)
{
    qWarning().noquote() << "Команда <ПРОТЯЖКА>";
    return runSimpleCommand(m_commands->FeedDocument(lines, doc), "FeedDocument");
}

QDomDocument KkmPluginDevice::XReport()
{
    // Brings m_state up to date before the report. Its answer is ignored, so the report is
    // attempted even when the status query fails.
    GetStatus();
    qWarning().noquote() << "Команда <X-ОТЧЕТ>";
    return runSimpleCommand(m_commands->XReport(), "XReport");
}

QDomDocument KkmPluginDevice::ZReport()
{
    GetStatus();
    qWarning().noquote() << "Команда <Z-ОТЧЕТ>";
    return runSimpleCommand(m_commands->ZReport(), "ZReport");
}

QDomDocument KkmPluginDevice::SectionReport()
{
    qWarning().noquote() << "Команда <ОТЧЕТ ПО СЕКЦИЯМ>";
    return runSimpleCommand(m_commands->SectionReport(), "SectionsReport");
}

QDomDocument KkmPluginDevice::CashIn(qint64 sum)
{
    qWarning().noquote() << "Команда <ВНЕСЕНИЕ ДЕНЕЖНЫХ СРЕДСТВ В КАССУ>";
    // Goes through the runner named after cash out, since both movements are answered alike.
    return runCashOut(m_commands->CashIn(sum), "CashIn");
}

QDomDocument KkmPluginDevice::CashOut(qint64 sum)
{
    qWarning().noquote() << "Команда <ИЗЪЯТИЕ ДЕНЕЖНЫХ СРЕДСТВ ИЗ КАССЫ>";
    return runCashOut(m_commands->CashOut(sum), "CashOut");
}

QDomDocument KkmPluginDevice::GetNotClearedSumma()
{
    qWarning().noquote() << "Команда <ЗАПРОС НЕОБНУЛЯЕМОЙ СУММЫ>";
    return runGetNotClearedSumma(m_commands->GetNotClearedSumma(), "GetNotClearedSumma");
}

QDomDocument KkmPluginDevice::CloseCheck(qint64 cash, const QString &text, qint16 discount,
                                         qint64 sum2, qint64 sum3, qint64 sum4, qint8 tax1,
                                         qint8 tax2, qint8 tax3, qint8 tax4)
{
    qWarning().noquote() << "Команда <ЗАКРЫТЬ ЧЕК>";
    // The builder expects another order than this interface: text and discount first, then cash
    // and the three further sums. As most of these are plain integers, a swapped pair would
    // compile without complaint.
    return runSubTotal(m_commands->CloseCheck(QKkmDefines::utf2win1251(text), discount, cash, sum2,
                                              sum3, sum4, tax1, tax2, tax3, tax4),
                       "CloseCheck");
}

QDomDocument KkmPluginDevice::CloseCheckV2(const QString &text, quint8 taxSystem, quint8 reserved,
                                           qint64 cash, qint64 electronic, qint64 prepayment,
                                           qint64 postpayment, qint64 counterProvision)
{
    // Answered with code and text only, without the "Money" that CloseCheck() returns. The
    // reserved byte is passed through unchanged.
    return runSimpleCommand(m_commands->CloseCheckV2(QKkmDefines::utf2win1251(text), taxSystem,
                                                     reserved, cash, electronic, prepayment,
                                                     postpayment, counterProvision),
                            "CloseCheckV2");
}

QDomDocument KkmPluginDevice::DiscountCheck(qint64 sum, const QString &text, qint8 tax1,
                                            qint8 tax2, qint8 tax3, qint8 tax4)
{
    qWarning().noquote() << "Команда <СКИДКА ПО ЧЕКУ>";
    return runSimpleCommand(m_commands->DiscountCheck(sum, QKkmDefines::utf2win1251(text), tax1,
                                                      tax2, tax3, tax4),
                            "DiscountCheck");
}

QDomDocument KkmPluginDevice::ChancelCheck()
{
    qWarning().noquote() << "Команда <ОТМЕНА ЧЕКА>";
    return runSimpleCommand(m_commands->ChancelCheck(), "ChancelCheck");
}

QDomDocument KkmPluginDevice::SubTotal()
{
    qWarning().noquote() << "Команда <ПОЛУЧИТЬ НАКОПЛЕНИЕ ПО ЧЕКУ>";
    return runSubTotal(m_commands->SubTotal(), "SubTotal");
}

QDomDocument KkmPluginDevice::RepeatDocument()
{
    qWarning().noquote() << "Команда <ПОВТОР ПОСЛЕДНЕГО ДОКУМЕНТА>";
    return runSimpleCommand(m_commands->RepeatDocument(), "RepeatDocument");
}

QDomDocument KkmPluginDevice::ContinuePrint()
{
    qWarning().noquote() << "Команда <ПРОДОЛЖИТЬ ПЕЧАТЬ>";
    return runSimpleCommand(m_commands->ContinuePrint(), "ContinuePrint");
}

QDomDocument KkmPluginDevice::PrintTextLineBold(const QString &text, QKkmDefines::DocumentType doc)
{
    qWarning().noquote() << "Команда <ПЕЧАТЬ СТРОКИ BOLD>";
    return runSimpleCommand(m_commands->PrintTextLineBold(QKkmDefines::utf2win1251(text), doc),
                            "PrintTextLineBold");
}

QDomDocument KkmPluginDevice::PrintTextLine(const QString &text, QKkmDefines::DocumentType doc)
{
    qWarning().noquote() << "Команда <ПЕЧАТЬ СТРОКИ>";
    return runSimpleCommand(m_commands->PrintTextLine(QKkmDefines::utf2win1251(text), doc),
                            "PrintTextLine");
}

// Splits the text at the "#kkm_br#" marker and prints the parts one after another. Empty parts are
// kept as blank lines: "A#kkm_br##kkm_br#B" prints three lines. An empty text still gives one
// empty part, so the loop runs at least once and the result is always set.
QDomDocument KkmPluginDevice::PrintTextLineLong(const QString &text, QKkmDefines::DocumentType doc)
{
    const QString name = "PrintTextLineLong";
    const QStringList lines = text.split("#kkm_br#", Qt::KeepEmptyParts, Qt::CaseSensitive);
    // A non-zero result means that the register is not ready. It is checked once before the loop,
    // so that a dead link gives one answer at once instead of a failed exchange for each line.
    if (waitReadyDevice())
        return answer(0xFF, NoDevice, name);
    QDomDocument result;
    bool failedLine = false;
    for (const QString &line : lines) {
        qDebug().noquote() << "LINE=" << line;
        const QDomDocument lineAnswer =
            runSimpleCommand(m_commands->PrintTextLine(QKkmDefines::utf2win1251(line), doc), name);
        // The first line that failed is what the caller must hear about.
        if (!failedLine) {
            result = lineAnswer;
            failedLine = QControlProtocol::parseAnswer(lineAnswer).errorId != 0;
        }
        QThread::msleep(LinePauseMs);
    }
    qWarning().noquote() << "Команда <ПЕЧАТЬ ТЕКСТА> finished";
    return result;
}

QDomDocument KkmPluginDevice::OpenCashBox(quint8 box)
{
    qWarning().noquote() << "Команда <ОТКРЫТЬ ДЕНЕЖНЫЙ ЯЩИК>";
    return runSimpleCommand(m_commands->OpenCashBox(box), "OpenCashBox");
}

QDomDocument KkmPluginDevice::PrintTextLineFont(const QString &text, QKkmDefines::DocumentType doc,
                                                quint8 font)
{
    qWarning().noquote() << "Команда <ПЕЧАТЬ СТРОКИ ЗАДАННЫМ ШРИФТОМ>";
    Beep();
    return runSimpleCommand(m_commands->PrintTextLineFont(QKkmDefines::utf2win1251(text), doc, font),
                            "PrintTextLineFont");
}

QDomDocument KkmPluginDevice::LoadImageLine(quint8 line, const QByteArray &dots)
{
    qWarning().noquote() << "Команда <ЗАГРУЗКА СТРОКИ ИЗОБРАЖЕНИЯ>";
    return runSimpleCommand(m_commands->LoadImageLine(line, dots), "LoadImageLine");
}

QDomDocument KkmPluginDevice::PrintImage(quint8 firstLine, quint8 lastLine)
{
    qWarning().noquote() << "Команда <ПЕЧАТЬ ИЗОБРАЖЕНИЯ>";
    return runSimpleCommand(m_commands->PrintImage(firstLine, lastLine), "PrintImage");
}

QDomDocument KkmPluginDevice::OpenSession()
{
    GetStatus();
    qWarning().noquote() << "Команда <ОТКРЫТЬ СМЕНУ>";
    return runSimpleCommand(m_commands->OpenSession(), "OpenSession");
}

QDomDocument KkmPluginDevice::OpenSessionFN()
{
    qWarning().noquote() << "Команда <ОТКРЫТЬ СМЕНУ ФН>";
    return runOpenSessionFN(m_commands->OpenSessionFN(), "OpenSessionFN");
}

QDomDocument KkmPluginDevice::SetTLV(quint16 tag, quint16 type, const QByteArray &value)
{
    qWarning().noquote() << "Команда <Передать произвольную TLV структуру>";
    return runSimpleCommand(m_commands->SetTLV(tag, type, value), "SetTLV");
}

QDomDocument KkmPluginDevice::StartDoCorrectionCheck()
{
    qWarning().noquote() << "Команда <Начать формирование чека коррекции>";
    return runSimpleCommand(m_commands->StartDoCorrectionCheck(), "StartDoCorrectionCheck");
}

QDomDocument KkmPluginDevice::CorrectionCheck(qint64 sum, QKkmDefines::DocTypeCheck type)
{
    qWarning().noquote() << "Команда <Чек коррекции>";
    return runCorrectionCheck(m_commands->CorrectionCheck(sum, type), "CorrectionCheck");
}

QDomDocument KkmPluginDevice::OpenCheck(const QString &cashier, QKkmDefines::DocTypeCheck type,
                                        bool print)
{
    // The cashier's name is written as a register parameter before the receipt is opened. A blank
    // name leaves the stored one alone. The answer to this step is dropped, so the receipt is
    // opened even if the name was refused, and the caller hears only about the opening.
    if (!cashier.trimmed().isEmpty()) {
        qWarning().noquote() << "Команда <УСТАНОВИТЬ ИМЯ КАССИРА>" << cashier;
        const QByteArray name = QVavizaCommands::textPrefix(QKkmDefines::utf2win1251(cashier), 64, true);
        runSimpleCommand(m_commands->setParam(2, 30, 2, name), "setParam");
    }
    qWarning().noquote() << "Команда <ОТКРЫТЬ ЧЕК =>" << (print ? "true" : "false");
    const QDomDocument opened = runSimpleCommand(m_commands->OpenCheck(type), "OpenCheck");
    qWarning().noquote() << "Команда <ОТКРЫТЬ ЧЕК>";
    return opened;
}

QDomDocument KkmPluginDevice::GetLastFiscalDocID()
{
    qWarning().noquote() << "Команда <ПОЛУЧИТЬ НОМЕР ПОСЛЕДНЕГО ФД>";
    return runGetLastFdId(m_commands->LastFdId(), "GetLastFdId");
}

QDomDocument KkmPluginDevice::GetFiskalMarkById(quint32 docNumber)
{
    qWarning().noquote() << "Команда <ПОЛУЧИТЬ ИНФО О ДОКУМЕНТЕ ПО НОМЕРУ GetFiskalMarkById>";
    // Stored first, because the request frame and the answer both take the number from m_state.
    // For 0, meaning the last document, GetLastFiscalDocID() runs in between and m_state is read
    // again afterwards, so the frame must not be built any earlier.
    m_state.lastFiscalDocNumber = docNumber;
    if (docNumber == 0)
        GetLastFiscalDocID();
    return runFindDocById(m_commands->FindInfoByID(m_state.lastFiscalDocNumber), "GetFiskalMarkById");
}

// Answers a receipt count by running getOperReg() and taking its answer document apart again, then
// putting the value under new names next to the session number.
QDomDocument KkmPluginDevice::numDoc(const QString &name, qint64 reg)
{
    const QControlProtocol::answerByCommand reply = QControlProtocol::parseAnswer(getOperReg(reg));
    const QString valueText = reply.values.value("Value");
    qDebug().noquote() << "OPER=" << valueText;
    // Mode 4 forces the count to 0 whatever the register holds. The mode is the one from the
    // latest parsed status; none is requested here. After a broken exchange "Value" is missing,
    // and the empty text converts to 0 as well.
    const qint64 value = m_state.modeFR == 4 ? 0 : valueText.toLongLong();
    // The session is the one after the last closed: with 57 closed, 58 is answered.
    const QMap<QString, QString> values{
        {"value", QString::number(value)},
        {"session", QString::number(m_state.numberLastClousedSession + 1)}};
    // The register's refusal is passed on: a count of 0 must not read as success.
    if (reply.errorId != 0)
        return answer(reply.errorId, reply.errorText, name, values);
    return answer(0, NoErrors, name, values);
}

QDomDocument KkmPluginDevice::Get_num_sale_check()
{
    return numDoc("GetNumSaleCheck", 144);
}

QDomDocument KkmPluginDevice::Get_num_returnsale_check()
{
    // The register numbers do not follow the order of these four methods: 144 is sales, 145
    // purchases, 146 returned sales and 147 returned purchases.
    return numDoc("GetNumReturnSaleCheck", 146);
}

QDomDocument KkmPluginDevice::Get_num_buy_check()
{
    return numDoc("GetNumBuyCheck", 145);
}

QDomDocument KkmPluginDevice::Get_num_returnbuy_check()
{
    return numDoc("GetNumReturnBuyCheck", 147);
}

QDomDocument KkmPluginDevice::PrintClishe()
{
    qWarning().noquote() << "Команда <ПЕЧАТЬ КЛИШЕ>";
    return runSimpleCommand(m_commands->PrintClishe(), "PrintClishe");
}

QDomDocument KkmPluginDevice::PrintReklama()
{
    qWarning().noquote() << "Команда <ПЕЧАТЬ РЕКЛАМЫ>";
    return runSimpleCommand(m_commands->PrintReklama(), "PrintReklama");
}

QDomDocument KkmPluginDevice::PrintQR(const QString &data)
{
    Q_UNUSED(data)
    qWarning().noquote() << "Команда <ПЕЧАТЬ QR-Code>";
    // The register has no command for it; success here would lose the code silently.
    return answer(UnsupportedCode, "Команда не поддерживается", "PrintQR");
}

// Registers one item of a receipt for all four operation types; the type goes into the frame and
// also picks the answer name. The quantity is checked before a frame is built, so an item out of
// range never reaches the register.
QDomDocument KkmPluginDevice::FiskalOperation(OperationType type, const QString &text,
                                              qint64 quantity, qint64 price, qint8 department,
                                              qint8 tax, qint8 positionType, qint8 paymentType)
{
    qWarning().noquote() << "Команда <ПРОДАЖА>";
    static const QMap<int, QString> names{
        {opSale, "Sale"}, {opReturnSale, "ReturnSale"}, {opBuy, "Buy"}, {opReturnBuy, "ReturnBuy"}};
    // A type missing from the table still gets a usable answer name, and its command is sent all
    // the same.
    const QString name = names.value(type, "FiskalOperation");
    // Thousandths of a unit at the interface, millionths in the register's
    // 6-byte field; a quantity that does not fit is the register's own range error.
    if (quantity < 0 || quantity > MaxQuantity) {
        qWarning().noquote() << "Quantity out of range:" << quantity;
        // The refusal is made up here without an exchange but carries the register's own code and
        // wording, so a client handles it like one that came from the device.
        return answer(QuantityRangeCode, QKkmVaviza_State::getErrorText(QuantityRangeCode), name);
    }
    // The factor turns thousandths into millionths: 1.5 units arrive as 1500 and leave as 1500000.
    // The range check above must come first, as it bounds the product too.
    return runSimpleCommand(m_commands->OperationFNv2(type, quantity * 1000, price, department, tax,
                                                      positionType, paymentType,
                                                      QKkmDefines::utf2win1251(text)),
                            name);
}
