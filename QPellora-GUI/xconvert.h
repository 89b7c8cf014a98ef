#pragma once
// The task file reader: one task line ("keyword;field;...;") becomes at most
// one control request for the device server, collected as queue records.

#include <QByteArray>
#include <QDomDocument>
#include <QFile>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include "osettings.h"

class XConvert : public QObject
{
    Q_OBJECT
public:
    // One control request on its way through the command queue. A line that
    // is refused before sending (a number that does not parse) carries its
    // answer code already and no request text.
    struct strQueueData {
        QString requestText;
        QString commandWord;
        QString spare;
        QString answerCode;
        QDomDocument answerDocument;
    };

    // Error id of a task line refused by the reader (as the device server
    // answers a request it cannot execute).
    static constexpr int rejectedLineErrorId = 2;
    // Pause after a device-server restart request, so the new server is up
    // before the next line is sent.
    static constexpr int defaultRestartPauseMs = 8000;

    explicit XConvert(QObject *parent = nullptr);

    QList<strQueueData> convertFile(const QString &fileName);

    bool openFile(const QString &fileName);
    void closeFile();

    // MD5 of the last file read, in hex.
    QByteArray currentFileHash() const { return fileHash_; }
    int receiptKind() const { return receiptKind_; }
    void setRestartPause(int ms) { restartPauseMs_ = ms; }

    // Exact decimal text scaled by 10^decimals ("0.53", 2 -> 53); more decimals
    // round half away from zero. Sign, digits and one "." only.
    static qint64 parseFixedPoint(const QString &text, int decimals, bool *ok);

signals:
    void sigError(QString);
    void sigShowInfoMessage(QString);
    void sigStoreTask(QString, QString);
    void sigWorkFinished();
    void sigRestartCore(QString);

public slots:
    void parse();
    void parse(QStringList lines);
    void parseCommand(QString line);

    void generateSaleRequestMDE();
    void generateInOutRequestMDE();
    void generatePayAndCloseCheckRequestMDE();
    void generateCorrection();
    void generateGetFiskalMark();
    void printNonFiskalCheck();

protected:
    // Where the file system is touched; tests replace them to make a file stick.
    virtual bool removeTaskFile(QFile &file) { return file.remove(); }
    virtual bool renameTaskFile(QFile &file, const QString &newName) { return file.rename(newName); }

private slots:
    void generateXReportRequest();
    void generateZReportRequest();
    void generateInOutRequest();
    void generateCopyRequest();
    void generateChancelCheckRequest();
    void generateSaleRequest();
    void generateOpenCheckRequest();
    void generatePrintTextRequest();
    void generatePrintMultiTextRequest();
    void generatePrintTextBoldRequest();
    void generatePrintTextFontRequest();
    void generatePayAndCloseCheckRequest();
    void generateMoneyRegisterRequest();
    void generateGetNotClearedSumma();
    void generateGetStatus();
    void generateLoadImageToFR();
    void generatePrintImageToFR();
    void generateOpenCashBox();
    void generateCutCheck();
    void generateFeedDocument();
    void generateSectionsReportRequest();
    void generateContinuePrint();
    void generateOpenSession();
    void generateOpenSessionFN();
    void generateSetTLV();
    void generateGetNumSaleCheck();
    void generateGetNumReturnSaleCheck();
    void generateGetNumBuyCheck();
    void generateGetNumReturnBuyCheck();
    void generatePrintClishe();
    void generatePrintReklama();
    void generatePrintQR();
    void generateClosesCheckRequest();
    void generateSlip();
    void generateRestartCore();

    void addCommandToQueue(QString element);
    void appendHeadTail(QString &element);

private:
    QString field(int index) const { return fields_.value(index); }
    // A field written "as written" into an attribute: escaped, so the device
    // server's parser reads back exactly the task line's text.
    QString xmlField(int index) const { return field(index).toHtmlEscaped(); }
    int intField(int index) const;
    // A money or quantity field; a field that does not parse refuses the line.
    bool amountField(int index, int decimals, const char *name, qint64 *value);
    void refuseLine(const QString &text);
    // The answer of a line that had its effect without a request.
    void answerWithoutRequest(const QString &text);
    QString stuckKey(const QString &fileName) const;
    void emitCloseCheck(qint64 sums[4], const QStringList &taxes);
    void generateTextLine(const char *element);
    // Roubles (2 decimals) or kopecks (0); the sign gives the direction.
    void generateCashInOut(int decimals);
    void generateSale(qint64 price, qint64 amount, int group, int tax1);

    OSettings settings_;
    QString fileName_;
    QFile file_;
    QList<strQueueData> records_;
    QStringList fields_;
    int receiptKind_ = 0;
    strQueueData work_;
    QByteArray fileHash_;
    // Files that could be neither deleted nor renamed, by path and content:
    // they are never executed again.
    QSet<QString> stuckFiles_;
    int restartPauseMs_ = defaultRestartPauseMs;
};
