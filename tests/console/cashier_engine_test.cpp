// The cashier window's files run by the real task engine against the fake
// device server: the requests carry the table's kopecks and thousandths, and
// a demonstration file is never run.

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QMutex>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "cashierfixture.h"
#include "fakedeviceserver.h"
#include "qkkmcontrolprotocol.h"
#include "xmonitoringthread.h"

namespace {

using C = QControlProtocol;
using Params = QMap<QString, QString>;

// Runs a real XMonitoringThread over the fixture's work folder. The test writes task files through
// the window first, then calls startEngine() and reads back what the fake server received.
class CashierEngine : public CashierFixture, public ::testing::Test
{
protected:
    // The members, device among them, are already constructed when this body runs, so its port can
    // go into the stored settings.
    CashierEngine()
    {
        configure([this](OSettings &s) {
            s.host = QStringLiteral("127.0.0.1");
            s.port = device.port();
            s.isUseKkm = false;
            s.isAjaxApiEnabled = false;
            s.isUseWebAPI = false;
            s.isUseFtp = false;
        });
    }

    ~CashierEngine() override
    {
        // The engine's thread calls lambdas that use clockLock and clockNow, so it must have ended
        // before the members are destroyed. The pointer is null when a test stops before
        // startEngine().
        if (engine) {
            engine->terminate();
            engine->wait(30000);
        }
    }

    // The engine's loop clock moves with its sleeps, so its pauses pass at once.
    void startEngine()
    {
        engine = std::make_unique<XMonitoringThread>(XMonitoringThread::workModeConsole);
        engine->setPathWorkDir(work);
        engine->setQpelloraAddress(QStringLiteral("127.0.0.1"), device.port());
        // Called from the engine's thread, hence the lock around the shared time.
        engine->setClock([this] {
            QMutexLocker lock(&clockLock);
            return clockNow;
        });
        engine->setSleeper([this](int ms) {
            {
                // The lock ends with this block, so the clock stays readable during the real sleep
                // below.
                QMutexLocker lock(&clockLock);
                clockNow = clockNow.addMSecs(ms);
            }
            // A short real pause whatever time was asked for: it keeps the loop from spinning
            // while a long simulated wait passes in about 5 ms.
            QThread::msleep(5);
        });
        engine->start();
    }

    // The requests the device server read, as its own parser reads them,
    // leaving out the engine's register and status polls.
    QList<C::kkmCommand> saleRequests() const
    {
        const QKkmControlProtocol server;
        QList<C::kkmCommand> out;
        for (const QByteArray &request : device.requests()) {
            QDomDocument doc;
            EXPECT_TRUE(doc.setContent(request)) << request.toStdString();
            const C::kkmCommand command = server.parseCommand(doc);
            // How many polls arrive depends on timing, so keeping them would make the count and
            // order of the requests unpredictable.
            if (command.type != C::cmdGetDeviceStatus && command.type != C::cmdGetMoneyReg
                && command.type != C::cmdGetNotClearedSumma)
                out << command;
        }
        return out;
    }

    FakeDeviceServer device;
    QMutex clockLock;
    QDateTime clockNow = QDateTime::currentDateTime();
    std::unique_ptr<XMonitoringThread> engine;
};

// Writes three files before the engine starts: a demonstration, a sale and a cash-in. Two are to
// be answered, and their requests must arrive in the order in which the window wrote them.
TEST_F(CashierEngine, TheWindowsFilesReachTheDeviceServerInOrder)
{
    const ScopedLocale comma("ru_RU");
    XPrintDialog w;
    w.show();
    fullPayment(w);
    auto *print = w.findChild<QPushButton *>("pushButton");

    addPosition(w, "Хлеб", "45.50", "2.000");
    QTest::keyPress(&w, Qt::Key_Control);
    // Set up before the click, because the click returns only after the dialog it opens has been
    // answered.
    ModalSteps no({ModalStep::press("No")});
    QTest::mouseClick(print, Qt::LeftButton); // a demonstration: never run
    ASSERT_TRUE(no.done()) << no.error().toStdString();
    QTest::keyRelease(&w, Qt::Key_Control);

    // The demonstration emptied nothing the sale depends on: both positions are entered anew, and
    // the expected requests hold one bread sale, not two.
    addPosition(w, "Хлеб", "45.50", "2.000");
    addPosition(w, "Молоко", "79.90", "1.000");
    QTest::mouseClick(print, Qt::LeftButton);
    ModalSteps cash({ModalStep::press("OK", {{"", local("0.29")}})});
    QTest::mouseClick(w.findChild<QPushButton *>("btnInkas"), Qt::LeftButton);
    ASSERT_TRUE(cash.done()) << cash.error().toStdString();
    const QStringList written = taskFiles();
    ASSERT_EQ(written.size(), 3);

    startEngine();
    const QRegularExpression answers("^checkmanual-.*\\.txt\\.answer$");
    // The pattern ends in .txt.answer, so the demonstration's .txt.example cannot be counted as a
    // finished task.
    ASSERT_TRUE(QTest::qWaitFor([&] { return taskFiles().filter(answers).size() == 2; }, 60000))
        << taskFiles().join(' ').toStdString();
    EXPECT_EQ(taskFiles().filter(".txt.example").size(), 1);

    const QList<C::kkmCommand> requests = saleRequests();
    struct Expected {
        int type;
        Params params;
    };
    // 45.50 becomes 4550 kopecks and 2.000 becomes 2000 thousandths, giving 9100; with 7990 for
    // the milk the payment is 17090. The cash-in of 0.29 must arrive as 29.
    const Expected expected[] = {
        {C::cmdOpenCheck, {{"operator", "Кассир"}, {"type", "Sale"}, {"isprint", "1"}}},
        {C::cmdSale,
         {{"Text", "Хлеб"}, {"Price", "4550"}, {"Amount", "2000"}, {"Tax1", "1"}, {"Group", "1"},
          {"PositionType", "4"}, {"PositionPaymentType", "1"}}},
        {C::cmdSale, {{"Text", "Молоко"}, {"Price", "7990"}, {"Amount", "1000"}, {"Tax1", "1"}}},
        {C::cmdCloseCheckV2, {{"SummaCash", "17090"}, {"SummaElectro", "0"}, {"SNO", "1"}}},
        {C::cmdGetFiskalMarkById, {{"doc_id", "0"}}},
        {C::cmdCashIn, {{"Summa", "29"}}},
    };
    ASSERT_EQ(requests.size(), int(std::size(expected)));
    for (int i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(requests[i].type, expected[i].type);
        // Compares the listed parameters alone; a request may carry others without failing the
        // test.
        for (auto it = expected[i].params.begin(); it != expected[i].params.end(); ++it)
            EXPECT_EQ(requests[i].params.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
    }
}

} // namespace
