/*
 * Lets a host program drive a cash register: operations are requested as method calls and their
 * results come back as XML documents. On the link, doneCommand opens the port, sends the frame,
 * waits for the command's pause, then reads and checks the answer. m_state carries the outcome
 * between these steps: sendCommand refuses to write unless it says the register is online, which
 * the ENQ handshake establishes. Set-up must have succeeded first, because doneCommand turns
 * commands away until m_initialised is true.
 */
#pragma once
// The Vaviza-M plug-in: speaks the register protocol itself over a serial
// line or TCP (link layer, set-up and discovery, operation runners, and the
// operations of KkmPlugin).

#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <functional>

#include "../common/kkmplugin.h"
#include "qkkmvaviza_state.h"
#include "qvavizacommands.h"
#include "xtcpserialport.h"

class KkmPluginDevice : public QObject, public KkmPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "example.zelmarsoft.qt5.kkm.vavizam")
    Q_INTERFACES(KkmPlugin)
public:
    // Link results.
    enum { LinkOk = 0, LinkNone = 1, LinkWriteTimeout = 3, LinkNak = 4, LinkAck = 5, LinkBadFrame = 8 };

    static constexpr quint16 VavizaTcpPort = 7778;
    static constexpr quint32 DefaultOperatorPassword = 30;
    static constexpr quint32 DefaultAdminPassword = 30;
    static constexpr const char *DefaultSearchAddress = "192.168.137.111";
    // Bounds the register protocol leaves open.
    static constexpr int MaxEnqRestarts = 3;
    // Three receptions mean at most two NAKs: the last damaged answer is left unconfirmed, so the
    // register offers it at the next ENQ.
    static constexpr int AnswerReadAttempts = 3;
    static constexpr int MaxNestedSetUps = 1;
    static constexpr int MaxStatusRepeats = 10;
    static constexpr int MaxOfflineStatusAttempts = 5;
    // Counted over one search for STX; the byte that takes the count past this ends the search as
    // "no frame began".
    static constexpr int MaxStrayBytes = 512;
    static constexpr quint8 UnsupportedCode = 0x37;
    static constexpr quint8 QuantityRangeCode = 0x62;
    // Largest whole quantity that still fits 48 bits after scaling by 1000: 281474976710 gives
    // 281474976710000, below 2^48 - 1 = 281474976710655, while one more would exceed it.
    static constexpr qint64 MaxQuantity = ((Q_INT64_C(1) << 48) - 1) / 1000;

    // How long each step of an exchange waits for the register's bytes; every
    // wait ends as soon as they are there. The command pause of
    // commandPauseMs comes on top of AnswerStartBoundMs.
    static constexpr int EnqReplyBoundMs = 250;
    static constexpr int FrameAckBoundMs = 550;
    // One clock covers the whole search for STX, so line noise cannot extend it. After command
    // 0x85 the answer may begin up to 1000 + 460 ms after the frame is acknowledged.
    static constexpr int AnswerStartBoundMs = 460;
    static constexpr int LengthBoundMs = 650;
    // Restarts whenever more bytes arrive, so a long body may take longer in total; only silence
    // of this length ends the wait.
    static constexpr int BodyStallBoundMs = 420;
    static constexpr int CheckByteBoundMs = 440;
    // During the search: how soon the answer a register holds follows its ACK.
    static constexpr int HeldAnswerBoundMs = 50;
    // Pacing the register needs whatever it has sent.
    static constexpr int EnqLeadMs = 15;
    static constexpr int AnswerTakenPauseMs = 40;

    // Waits a test may shorten; the defaults are the register's own.
    struct LinkTimings {
        // Compared in whole seconds with a strict "greater than", so 5 releases the port once 6
        // full seconds have passed.
        int idleSeconds = 5;
        // A cap, not a replacement: 1000 would shorten the 7000 ms of command 0x40 but leave the
        // default 25 ms alone.
        int maxCommandPauseMs = 7000;
    };

    KkmPluginDevice();
    ~KkmPluginDevice() override;

    // KkmPlugin
    bool init(QDomDocument &configuration) override;
    QDomDocument GetStatus() override;
    QDomDocument Beep() override;
    QDomDocument getMoneyReg(qint64 reg) override;
    QDomDocument getOperReg(qint64 reg) override;
    QDomDocument CutCheck(bool fullCut) override;
    QDomDocument FeedDocument(qint8 lines, QKkmDefines::DocumentType doc) override;
    QDomDocument XReport() override;
    QDomDocument ZReport() override;
    QDomDocument SectionReport() override;
    QDomDocument CashIn(qint64 sum) override;
    QDomDocument CashOut(qint64 sum) override;
    QDomDocument GetNotClearedSumma() override;
    QDomDocument CloseCheck(qint64 cash, const QString &text, qint16 discount, qint64 sum2,
                            qint64 sum3, qint64 sum4, qint8 tax1, qint8 tax2, qint8 tax3,
                            qint8 tax4) override;
    QDomDocument CloseCheckV2(const QString &text, quint8 taxSystem, quint8 reserved, qint64 cash,
                              qint64 electronic, qint64 prepayment, qint64 postpayment,
                              qint64 counterProvision) override;
    QDomDocument DiscountCheck(qint64 sum, const QString &text, qint8 tax1, qint8 tax2,
                               qint8 tax3, qint8 tax4) override;
    QDomDocument ChancelCheck() override;
    QDomDocument SubTotal() override;
    QDomDocument RepeatDocument() override;
    QDomDocument ContinuePrint() override;
    QDomDocument PrintTextLineBold(const QString &text, QKkmDefines::DocumentType doc) override;
    QDomDocument PrintTextLine(const QString &text, QKkmDefines::DocumentType doc) override;
    QDomDocument PrintTextLineLong(const QString &text, QKkmDefines::DocumentType doc) override;
    QDomDocument OpenCashBox(quint8 box) override;
    QDomDocument PrintTextLineFont(const QString &text, QKkmDefines::DocumentType doc,
                                   quint8 font) override;
    QDomDocument LoadImageLine(quint8 line, const QByteArray &dots) override;
    QDomDocument PrintImage(quint8 firstLine, quint8 lastLine) override;
    QDomDocument OpenSession() override;
    QDomDocument OpenSessionFN() override;
    QDomDocument SetTLV(quint16 tag, quint16 type, const QByteArray &value) override;
    QDomDocument StartDoCorrectionCheck() override;
    QDomDocument CorrectionCheck(qint64 sum, QKkmDefines::DocTypeCheck type) override;
    QDomDocument OpenCheck(const QString &cashier, QKkmDefines::DocTypeCheck type,
                           bool print) override;
    QDomDocument GetLastFiscalDocID() override;
    QDomDocument GetFiskalMarkById(quint32 docNumber) override;
    QDomDocument Get_num_sale_check() override;
    QDomDocument Get_num_returnsale_check() override;
    QDomDocument Get_num_buy_check() override;
    QDomDocument Get_num_returnbuy_check() override;
    QDomDocument PrintClishe() override;
    QDomDocument PrintReklama() override;
    QDomDocument PrintQR(const QString &data) override;
    QDomDocument FiskalOperation(OperationType type, const QString &text, qint64 quantity,
                                 qint64 price, qint8 department, qint8 tax, qint8 positionType,
                                 qint8 paymentType) override;
    void setUserPassword(quint32 password) override;
    QString getPluginInfo() override;
    QString getPluginType() override;
    void setPluginMode(const QString &mode) override;
    QString getPluginMode() override;

    // Version text of a build on the compiler's date text ("Mmm dd yyyy").
    static QString versionFromBuildDate(const QString &dateText);
    static int commandPauseMs(quint8 command);

    // Set-up and discovery.
    bool initPort(const QDomElement &connection);
    bool findFR(bool scan);
    bool openPort();
    bool waitReadyDevice();
    bool initDevice();

    // Link layer.
    int sendENQ();
    // LinkOk means the register acknowledged the frame, not that it carried the command out. A NAK
    // keeps the state online here, but doneCommand marks the link lost on any result other than
    // LinkOk.
    int sendCommand(const QByteArray &frame);
    // LinkNone means no frame began on the first attempt. Once a damaged frame has been seen,
    // failure is LinkBadFrame and answer is emptied, so partial data never reaches the caller.
    int getAnswer(QByteArray &answer);
    void pauseByCommand(quint8 command);
    int putSymb(char byte);
    int sendACK();
    int sendNAK();
    // LinkOk means an answer arrived; whether the command worked is in m_state.deviceErrorCode.
    // The code sits at offset 3 (STX, LEN, command, code), or at 4 when the command byte is 0xFF
    // and a second one follows. The frame needs at least three bytes, since byte 2 selects the
    // pause.
    int doneCommand(QByteArray frame, QByteArray &answer, bool flag);

    // Runners.
    QDomDocument runSimpleCommand(const QByteArray &frame, const QString &name);
    QDomDocument runGetReg(const QByteArray &frame, const QString &name, qint64 reg);
    QDomDocument runCashOut(const QByteArray &frame, const QString &name);
    QDomDocument runGetNotClearedSumma(const QByteArray &frame, const QString &name);
    QDomDocument runSubTotal(const QByteArray &frame, const QString &name);
    QDomDocument runOpenSessionFN(const QByteArray &frame, const QString &name);
    QDomDocument runCorrectionCheck(const QByteArray &frame, const QString &name);
    QDomDocument runGetLastFdId(const QByteArray &frame, const QString &name);
    QDomDocument runFindDocById(const QByteArray &frame, const QString &name);

    const QKkmVaviza_State &state() const { return m_state; }
    XTcpSerialPort *port() const { return m_port; }
    void setLinkTimings(const LinkTimings &timings) { m_timings = timings; }

public slots:
    // Does nothing before the first exchange. Only the port is closed; m_state keeps its values.
    void checkPortState() override;

private:
    using Parser = std::function<QMap<QString, QString>(const QByteArray &, int &, QString &)>;

    // Leaves the port open; sendCommand closes it when it finds the state offline.
    void markLinkLost();
    void failSetUp();
    bool setUpAgain();
    // Stops at the first empty read. With 10 reads of 20000 us it sleeps about 200 ms at most,
    // even if bytes keep coming.
    void drainPort(int reads, int pauseUs);
    // Consumes nothing, and boundMs limits the whole wait however many times bytes trickle in.
    // False also covers a port that closed or failed early. m_port must not be null.
    bool waitForBytes(qint64 count, int boundMs);
    // The stages of one reception.
    bool awaitStart();
    // Returns -1 when two bytes do not arrive in time. Two are enough even for LEN 0, where the
    // check byte follows directly.
    int readLength(QByteArray &answer);
    void readBody(QByteArray &answer, int len);
    bool readCheckByte(QByteArray &answer);
    // The frame is LEN plus STX, the length byte and the check byte: LEN 5 needs 8 bytes, and the
    // check is computed over the middle 6.
    int checkFrame(const QByteArray &answer, int len);
    // ACK goes out only after length and check byte are verified, because it tells the register
    // that the answer has been taken.
    int receiveFrame(QByteArray &answer);
    enum class Probe { Found, FalseAlarm, Absent };
    Probe probeVerdict(int enqResult, const QString &foundText, const QString &speedText);
    void confirmReady();
    QDomDocument runValue(const QByteArray &frame, const QString &name, const Parser &parser);
    QDomDocument numDoc(const QString &name, qint64 reg);
    QStringList searchPorts() const;
    QString searchAddress() const;
    QString setting(const char *attribute, const char *environment) const;

    QVavizaCommands *m_commands = nullptr;
    XTcpSerialPort *m_port = nullptr;
    bool m_firstConnect = true;
    // Set after each attempt to read an answer, even a failed one; invalid until then, which keeps
    // checkPortState from closing the port.
    QDateTime m_lastExchange;
    QDomElement m_connection;
    QKkmVaviza_State m_state;
    bool m_initialised = false;
    QString m_pluginMode = "Native.Mode";
    int m_setUpDepth = 0;
    LinkTimings m_timings;
};
