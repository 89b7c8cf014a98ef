#pragma once
// The driver-library plug-in: drives the register through the driver object
// of libregn, one fixed run of driver calls per operation of KkmPlugin
// (binding and runner in kkmplugin.cpp, set-up and search in
// kkmplugin_setup.cpp, the status query in kkmplugin_operations.cpp,
// receipts, reports and printing in kkmplugin_receipts|reports|printing.cpp).

#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <functional>

#include "../common/kkmplugin.h"
#include "qkkmvaviza_state.h"

namespace Nox {
namespace Regn {
class IRegn;
}
} // namespace Nox

class KkmPluginDevice : public QObject, public KkmPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "example.zelmarsoft.qt5.kkm.ovra")
    Q_INTERFACES(KkmPlugin)
public:
    // Answer codes of the plug-in's own.
    static constexpr const char *NoLinkCode = "255";
    static constexpr const char *UnsupportedCode = "-199";
    static constexpr const char *ExceptionCode = "-1";
    // A request value outside what the operation takes, refused before any call.
    static constexpr const char *InvalidValueCode = "-6";
    // Idle time after which the port is left to other programs.
    static constexpr qint64 IdleReleaseMs = 6000;
    // Result descriptions arrive cut to this size, zero included.
    static constexpr int DescriptionSize = 255;
    // Candidates of the search: "ttyUSB<n>" and "ttyACM<n>" for n below this.
    static constexpr int SearchDeviceNumbers = 20;

    using Clock = std::function<QDateTime()>;
    // The calls of one operation; values become the answer's attributes.
    using DriverRun = std::function<void(Nox::Regn::IRegn &driver, QMap<QString, QString> &values)>;
    // Calls that undo an operation's settings once its result was read.
    using DriverRestore = std::function<void(Nox::Regn::IRegn &driver)>;

    KkmPluginDevice();
    // Binds the driver library at this path instead of the server folder's.
    explicit KkmPluginDevice(const QString &libraryPath);
    ~KkmPluginDevice() override;

    QString getPluginInfo() override;
    QString getPluginType() override;
    void setPluginMode(const QString &mode) override;
    QString getPluginMode() override;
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
    QDomDocument PrintTextLine(const QString &text, QKkmDefines::DocumentType doc) override;
    QDomDocument PrintTextLineLong(const QString &text, QKkmDefines::DocumentType doc) override;
    QDomDocument OpenCashBox(quint8 box) override;
    QDomDocument PrintTextLineFont(const QString &text, QKkmDefines::DocumentType doc,
                                   quint8 font) override;
    QDomDocument LoadImageLine(quint8 line, const QByteArray &dots) override;
    QDomDocument PrintImage(quint8 firstLine, quint8 lastLine) override;
    QDomDocument PrintTextLineBold(const QString &text, QKkmDefines::DocumentType doc) override;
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

    // The receipt counters of the current session by receipt type (1, 2, 4, 5).
    QDomDocument Get_num_doc(int chequeType);

    // 0 when the register is connected, 1 when it is not.
    int openPort();
    bool initPort(bool fullCheck);

    // Version text of a build on the compiler's date text ("Mmm dd yyyy").
    static QString versionFromBuildDate(const QString &dateText);
    // Candidates of the search: the connection's searchPorts, else the
    // environment's OVRA_SEARCH_PORTS, else the family's 40 device names.
    QStringList searchPorts() const;

    bool hasDriver() const { return driver != nullptr; }
    const QKkmVaviza_State &state() const { return kkmState; }
    QKkmVaviza_State &state() { return kkmState; }
    void setClock(const Clock &clock) { clock_ = clock; }

    // The operation pattern: log line, openPort, the no-link answer, the
    // calls, the result read once after them, the restoring calls, the
    // answer. A run stops at the first of its own calls that fails, so the
    // result read is that call's; a failed answer carries no values.
    QDomDocument runOperation(const QString &title, const QString &element, const DriverRun &run,
                              const DriverRestore &restore = {});
    // The same after a log line of the operation's own.
    QDomDocument runOnPort(const QString &element, const DriverRun &run, const DriverRestore &restore = {});
    // The register mode step of an operation that needs one; its result is
    // not examined (a register in the mode may refuse leaving it).
    void enterMode(Nox::Regn::IRegn &driver, int mode);
    // A call of a run succeeded: the run goes on.
    static bool ok(int result) { return result >= 0; }
    // Money crosses the plug-in in kopecks and the driver in currency units;
    // what the register reads is answered to the nearest kopeck.
    static double toUnits(qint64 kopecks) { return double(kopecks) / 100.0; }
    static QString toKopecks(double units) { return QString::number(qRound64(units * 100.0)); }

public slots:
    void checkPortState() override;

private:
    enum class Search { Found, NotFound, Failed };

    QDateTime now() const { return clock_(); }
    QDomDocument unsupported(const QString &element, const QString &title = QString()) const;
    QDomDocument invalidValue(const QString &element) const;
    // The calls after openPort succeeded.
    QDomDocument runOnLink(const QString &element, const DriverRun &run, const DriverRestore &restore);
    // The answer the body builds, or the exception answer when the driver throws.
    QDomDocument guarded(const QString &element, const std::function<QDomDocument()> &body);
    // The last fiscal document; `asked` below 0 takes whichever it is.
    QDomDocument fiscalDocument(const QString &title, const QString &element, const QString &numberKey,
                                const QString &signKey, qint64 asked);
    QDomDocument noLink(const QString &element, const QMap<QString, QString> &values = {});
    QDomDocument exceptionAnswer(const QString &element, const QString &what);
    QDomDocument resultAnswer(const QString &element, const QMap<QString, QString> &values);
    void readStatus(Nox::Regn::IRegn &driver, int &code, QString &text);

    // Set-up stages.
    bool configureModel();
    bool connectTcp();
    bool connectFixedDevice();
    Search searchDevices();
    bool finishConnection(bool fullCheck);
    QString attribute(const char *name, const QString &fallback = QString()) const;
    bool putSetting(const wchar_t *name, int value);
    bool putSetting(const wchar_t *name, const QString &value);
    bool apply();
    bool stepFailed();

    Nox::Regn::IRegn *driver = nullptr;
    QDateTime lastCommandTime;
    QDomElement connectionElement;
    QKkmVaviza_State kkmState;
    QString pluginMode = QStringLiteral("Native.Mode");
    int lastTaxNumber = 0;
    // Handed to the driver before every mode change; never logged.
    QString operatorPassword;
    // The register's own model once read; later configurations keep it.
    int registerModel = 0;
    Clock clock_ = [] { return QDateTime::currentDateTime(); };
};
