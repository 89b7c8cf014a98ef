// Scanner bytes become one readable line per block, delivered to the GUI
// thread whole and in order whatever thread the driver calls from.
#include "scannereventhandler.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

namespace {

// Feeds raw scanner blocks to the handler through the driver's callback interface and checks the
// text line it emits. The first test covers the byte-to-text rules on the calling thread. The
// second sends from a plain std::thread and from a QThread, and checks that the lines wait in the
// receiver's event queue until its thread processes events.
TEST(ScannerEventHandler, ShowsEachByteReadably)
{
    struct Row
    {
        const char *name;
        QByteArray bytes;
        QString expected;
    };
    // Blocks are decoded as UTF-8: C3 A9 is one character, U+00E9, shown as #e9, while a lone E9
    // is invalid and shows #00. The zero-byte row passes its length, 3, because a plain literal
    // would end at the zero.
    const Row rows[] = {
        {"digits and a line end", "123\r\n", "123 #0d #0a"},
        {"a blank", "A B", "A #20B"},
        {"DEL is kept", "\x7f", "\x7f"},
        {"Latin-1 letter in UTF-8", "\xc3\xa9", " #e9"},
        {"a lone invalid byte", "\xe9", " #00"},
        {"beyond Latin-1", "Ж", " #00"},
        {"the first C1 control", "\xc2\x80", " #80"},
        {"a zero byte", QByteArray("a\0b", 3), "a #00b"},
        {"empty", "", ""},
    };
    ScannerEventHandler handler;
    QStringList emitted;
    // With no receiver object the lambda runs directly inside the emit, so the list is filled when
    // the callback returns.
    QObject::connect(&handler, &ScannerEventHandler::scannerDataEvent, [&](const QString &line) { emitted << line; });
    Nox::AbstractScannerEventHandler *callback = &handler;
    for (const Row &row : rows) {
        emitted.clear();
        EXPECT_EQ(callback->on_data_event(reinterpret_cast<const unsigned char *>(row.bytes.constData()),
                                          row.bytes.size()),
                  0)
            << row.name;
        EXPECT_EQ(emitted, QStringList{row.expected}) << row.name;
    }
}

TEST(ScannerEventHandler, LinesFromOtherThreadsArriveQueuedAndInOrder)
{
    ScannerEventHandler handler;
    // As the connection's context, it makes emissions from other threads queue to the thread it
    // lives in.
    QObject receiver;
    QStringList lines;
    bool allOnGuiThread = true;
    QObject::connect(&handler, &ScannerEventHandler::scannerDataEvent, &receiver, [&](const QString &line) {
        allOnGuiThread = allOnGuiThread && QThread::currentThread() == receiver.thread();
        lines << line;
    });
    Nox::AbstractScannerEventHandler *callback = &handler;
    auto send = [callback](const QByteArray &bytes) {
        callback->on_data_event(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size());
    };

    std::thread driverThread([&] {
        send("4600000000001\r");
        send("A B");
    });
    // Joined before the next sender starts, which fixes the expected order of the three lines.
    driverThread.join();
    QThread *protocolThread = QThread::create([&] { send("\xc3\xa9"); });
    protocolThread->start();
    protocolThread->wait();
    delete protocolThread;

    EXPECT_TRUE(lines.isEmpty());  // nothing is delivered on the caller's thread
    QCoreApplication::processEvents();
    EXPECT_EQ(lines, (QStringList{"4600000000001 #0d", "A #20B", " #e9"}));
    EXPECT_TRUE(allOnGuiThread);
}

}  // namespace
