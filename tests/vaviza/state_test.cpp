/*
 * Feeds hand-built answer frames to the status parsers and checks the numbers, error codes and
 * texts they return. Frames are written as spaced hex and wrapped by framed, which adds three
 * bytes around the data. The value tests cover complete, refused and shortened answers. The record
 * tests parse a full status into one state object and read it back through its fields, its string
 * map and its HTML, so there a parse has to come before the reading.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "vaviza/qkkmvaviza_state.h"
#include "testframes.h"

namespace {

// The spaces only group the bytes for the reader and are dropped before decoding.
QByteArray hex(const char *spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

// Full status answer: 51 bytes.
QByteArray fullState(quint8 mode, quint8 submode, quint16 flags)
{
    // The data comes to 48 bytes and framing adds 3, which gives the 51 the parser insists on. Two
    // bytes go in front, so the command sits at frame offset 2 and the error code at 3. Numbers
    // are stored low byte first: 39 30 is 0x3039, or 12345.
    QByteArray d = hex("11 00");       // command, error code
    d += hex("07");                    // operator
    d += "A2";                         // firmware version
    d += hex("39 30");                 // build 12345
    d += hex("1f 0c 13");              // firmware date 31.12.19
    d += hex("05");                    // number in hall
    d += hex("2a 00");                 // document number 42
    // Low byte first like the other numbers, so 0x8022 is stored as 22 80.
    d += char(flags & 0xFF);
    d += char(flags >> 8);
    d += char(mode);
    d += char(submode);
    d += hex("01");                    // port
    d += "B3";                         // fiscal memory version
    d += hex("02 01");                 // fiscal memory build 258
    d += hex("01 02 14");              // fiscal memory date 1.2.20
    d += hex("0f 06 14");              // date 15.6.20
    d += hex("0d 22 38");              // 13:34:56
    d += hex("03");                    // fiscal memory flags
    d += hex("78 56 34 12");           // serial 0x12345678
    d += hex("63 00");                 // last closed session 99
    d += hex("10 27");                 // free records 10000
    d += hex("02 0e");                 // re-registrations 2, left 14
    d += hex("15 cd 5b 07 00 00");     // INN 123456789
    return framed(d);
}

TEST(StatusTexts, DeviceErrorTextsAreTheRegistersOwn)
{
    EXPECT_EQ(QKkmVaviza_State::getErrorText(0x00), "Ошибок нет");
    EXPECT_EQ(QKkmVaviza_State::getErrorText(0xA0), "Ошибка связи с ЭКЛЗ");
    EXPECT_EQ(QKkmVaviza_State::getErrorText(0x0C), "Неопознанная ошибка");
    EXPECT_EQ(QKkmVaviza_State::getErrorText(0xFF), "Ошибка интерфейса");
    EXPECT_EQ(QKkmVaviza_State::getErrorText(0xC7), "Поле не редактируется в данном режиме");
    for (int code : {0x67, 0x80, 0x81, 0x82, 0x83})
        EXPECT_EQ(QKkmVaviza_State::getErrorText(quint8(code)), "Ошибка связи с ФП") << code;

    // Counts the codes whose text differs from the fallback, with code 0 among them. Giving a text
    // to one more code, or losing one, changes this total.
    int known = 0;
    for (int code = 0; code < 256; ++code)
        known += QKkmVaviza_State::getErrorText(quint8(code)) != "Неопознанная ошибка";
    EXPECT_EQ(known, 147);
}

TEST(StatusTexts, LatinLettersStayWhereTheRegisterHasThem)
{
    // 0x45 begins with a Latin C, 0xA8 with a Cyrillic Ze.
    const QString sum = QKkmVaviza_State::getErrorText(0x45);
    // The first letter is checked by its code point because Latin C and Cyrillic Es look the same
    // in print and in a failure message.
    EXPECT_EQ(sum.at(0).unicode(), 0x43);
    EXPECT_EQ(sum.mid(1), QString("умма всех типов оплаты меньше итога чека"));
    EXPECT_EQ(QKkmVaviza_State::getErrorText(0xA8).at(0).unicode(), 0x0417);
    EXPECT_TRUE(QKkmVaviza_State::getErrorText(0x0A).endsWith(QLatin1String(" BCD")));
    EXPECT_TRUE(QKkmVaviza_State::getErrorText(0x6A).endsWith(QLatin1String(" I2C")));
    // Every other text is free of Latin letters.
    for (int code = 0; code < 256; ++code) {
        // These three are the texts checked above, where Latin letters are expected.
        if (code == 0x45 || code == 0x0A || code == 0x6A)
            continue;
        EXPECT_FALSE(QKkmVaviza_State::getErrorText(quint8(code)).contains(QRegularExpression("[A-Za-z]")))
            << code;
    }
}

// One row of the parser table; the start of name also selects the parser, so it is more than a
// label.
struct ValueCase {
    const char *name;
    QByteArray frame;
    int code;
    quint64 value;
};

// Picks the parser by the first word of the row's name. A name with none of the listed prefixes
// goes to parseSimpleAnswer, which yields no number, so its value is reported as 0. A mistyped
// prefix would therefore test the wrong parser.
quint64 parseValue(const QKkmVaviza_State &s, const ValueCase &c, int &code, QString &text)
{
    const QByteArray &f = c.frame;
    const std::string n = c.name;
    // rfind with position 0 can match only at the very start, which makes it a prefix test.
    if (n.rfind("cash", 0) == 0)
        return s.parseCashInOut(f, code, text);
    if (n.rfind("oper", 0) == 0)
        return s.parseOperRegAnswer(f, code, text);
    if (n.rfind("money", 0) == 0)
        return s.parseMoneyRegAnswer(f, code, text);
    if (n.rfind("summa", 0) == 0)
        return s.parseGetNotClearedSummaAnswer(f, code, text);
    if (n.rfind("subtotal", 0) == 0)
        return s.parseSubTotalAnswer(f, code, text);
    if (n.rfind("mark", 0) == 0)
        return s.parseFN_GetFiskalMarkFromGetDocById(f, code, text);
    s.parseSimpleAnswer(f, code, text);
    return 0;
}

TEST(StatusParsers, ValuesFromCraftedAndShortAnswers)
{
    // Three leading bytes, eleven of padding and four for the mark, low byte first: 44 33 22 11
    // reads as 0x11223344.
    const QByteArray markData = hex("ff 0a 00") + QByteArray(11, '\0') + hex("44 33 22 11");
    // Three outcomes are mixed here. A refusal returns its own code and value 0. An answer
    // accepted with code 0 but too short for its number keeps code 0 and gives value 0, not a
    // partial number. A frame too short to hold an error code gives 199. After a leading ff the
    // code sits one byte later, at frame offset 4, so ff 46 alone is too short while ff 46 4f
    // gives 0x4f.
    const ValueCase cases[] = {
        {"simple ok", framed(hex("13 00 1e")), 0, 0},
        {"simple refused", framed(hex("13 73 1e")), 0x73, 0},
        {"simple extended code at 4", framed(hex("ff 46 4f")), 0x4f, 0},
        {"simple 4 bytes", framed(hex("13")), 199, 0},
        {"simple empty", QByteArray(), 199, 0},
        {"simple extended without code", framed(hex("ff 46")), 199, 0},
        {"cash doc number", framed(hex("50 00 1e 34 12 00 00 00")), 0, 0x1234},
        {"cash too short", framed(hex("50 00 1e 34 12")), 0, 0},
        {"cash refused", framed(hex("50 46 1e")), 0x46, 0},
        {"oper register", framed(hex("1b 00 1e 05 01")), 0, 0x105},
        {"oper one byte short", framed(hex("1b 00 1e 05")), 0, 0},
        {"money register", framed(hex("1a 00 1e 01 02 03 04 05 06")), 0, 0x060504030201ULL},
        {"money one byte short", framed(hex("1a 00 1e 01 02 03 04 05")), 0, 0},
        {"money refused", framed(hex("1a 33")), 0x33, 0},
        {"summa 8 bytes", framed(hex("62 00 1e 01 00 00 00 00 00 00 80")), 0, 0x8000000000000001ULL},
        {"summa short", framed(hex("62 00 1e 01 00 00 00 00 00 00")), 0, 0},
        {"subtotal", framed(hex("89 00 1e ff ff ff ff ff")), 0, 0xFFFFFFFFFFULL},
        {"subtotal short", framed(hex("89 00 1e ff ff ff ff")), 0, 0},
        {"mark", framed(markData.mid(0)), 0, 0x11223344},
        {"mark short", framed(markData.left(markData.size() - 1)), 0, 0},
    };
    QKkmVaviza_State state;
    for (const ValueCase &c : cases) {
        // Starts at a value no row expects, so a parser that leaves the code unset is noticed.
        int code = -1;
        QString text;
        EXPECT_EQ(parseValue(state, c, code, text), c.value) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
        // The text has to match the code in every row, 199 included.
        EXPECT_EQ(text, QKkmVaviza_State::getErrorText(quint8(c.code))) << c.name;
    }
}

TEST(StatusParsers, FiscalNumbersOfExtendedAnswers)
{
    QKkmVaviza_State state;
    int code = -1;
    QString text;
    // After the error code come a two-byte number, 0c 00 for 12, and two four-byte ones, 64 00 00
    // 00 for 100 and ef be ad de for 0xDEADBEEF.
    const QByteArray session = framed(hex("ff 0b 00 0c 00 64 00 00 00 ef be ad de"));
    QKkmVaviza_State::FiscalTriple t = state.parseOpenSessionFN(session, code, text);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(t.first, 12u);
    EXPECT_EQ(t.fiscalDocNumber, 100u);
    EXPECT_EQ(t.fiscalSign, 0xDEADBEEFu);

    t = state.parseCorrectionCheck(framed(hex("ff 36 00 0c 00 64 00 00 00 ef be ad")), code, text);
    // The frame lacks only the last byte of the sign, yet the first number is 0 as well, although
    // its bytes 0c 00 are there: a short answer is dropped whole.
    EXPECT_EQ(t.first, 0u);
    EXPECT_EQ(t.fiscalSign, 0u);

    // Last fiscal document: 4 bytes at offset 31 of the storage status.
    QByteArray status = hex("ff 01 00") + QByteArray(26, '\0') + hex("d2 04 00 00");
    // The bytes d2 04 00 00 are 0x04D2, or 1234. The 29 data bytes before them plus the 2 framing
    // bytes give offset 31.
    EXPECT_EQ(state.parseFN_GetDocIdFromStatusFN(framed(status), code, text), 1234u);
    EXPECT_EQ(state.lastFiscalDocNumber, 1234u);
    // A 35-byte frame ends with its check byte: no number is made of it.
    const QByteArray shortStatus = framed(status.left(status.size() - 1));
    ASSERT_EQ(shortStatus.size(), 35);
    EXPECT_EQ(state.parseFN_GetDocIdFromStatusFN(shortStatus, code, text), 0u);
    // A failed parse also clears the stored number, so the 1234 from the previous answer cannot
    // pass for a current one.
    EXPECT_EQ(state.lastFiscalDocNumber, 0u);
    EXPECT_EQ(state.parseFN_GetDocIdFromStatusFN(framed(hex("ff 01 4f")), code, text), 0u);
    EXPECT_EQ(code, 0x4f);
}

TEST(StatusRecord, FullStateFillsEveryField)
{
    QKkmVaviza_State state;
    int code = -1;
    QString text;
    const QByteArray frame = fullState(0x18, 3, 0x8022); // bits 1, 5, 15
    ASSERT_EQ(frame.size(), 51);
    state.parseFullState(frame, code, text);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(state.isOnline);
    EXPECT_EQ(state.modeFR, 0x18);
    // The mode byte is split in halves: for 0x18 the low four bits give mode number 8 and the high
    // four give state 1.
    EXPECT_EQ(state.modeNumber, 8);
    EXPECT_EQ(state.modeState, 1);
    EXPECT_EQ(state.subModeFR, 3);

    const QMap<QString, QString> map = state.getStatusAsMap();
    // Values are compared as strings. Numbers appear in decimal, so flags 0x8022 read 32802 and
    // serial 0x12345678 reads 305419896, while the version bytes A2 become A.2.
    const QMap<QString, QString> expected{
        {"operatorNumber", "7"}, {"versionSoftFR", "A.2"}, {"buildSoftFR", "12345"},
        {"numberFR", "5"}, {"currentDocNumber", "42"}, {"flagsFR", "32802"}, {"modeFR", "24"},
        {"subModeFR", "3"}, {"portFR", "1"}, {"versionSoftFiscalMemory", "B.3"},
        {"buildSoftFiscalMemory", "258"}, {"dateFR", "2020.06.15"}, {"timeFR", "13:34:56"},
        {"flagsFiscalMemory", "3"}, {"serialNumber", "305419896"}, {"numberLastClousedSession", "99"},
        {"countFreeRecordsInFiscalMemory", "10000"}, {"countRefiscalizations", "2"},
        {"countLeftRefiscalizations", "14"}, {"inn", "123456789"}, {"isOnline", "1"},
        {"isRollOperationJournalPresent", "0"}, {"isRollCheckTapePresent", "1"}, {"isEklzPresent", "1"},
        {"isEklzFull", "0"}, {"isBufferNotEmpty", "1"}, {"isCapOpen", "0"},
        {"dateSoftFR", QDate(2019, 12, 31).toString(Qt::TextDate)},
        {"dateSoftFiscalMemory", QDate(2020, 2, 1).toString(Qt::TextDate)}};
    // A missing key yields an empty string, which matches none of the expected values, so absence
    // fails too.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(map.value(it.key()), it.value()) << it.key().toStdString();
    // The table above lists 29 keys; the total guards the rest against a key being added or lost.
    EXPECT_EQ(map.size(), 41);

    // Mode byte 0x18 has no text of its own.
    const QString html = QString::fromUtf8(QByteArray::fromBase64(map.value("statusMessageHTML").toLatin1()));
    // The map carries the HTML as Base64 of its UTF-8 bytes, and decoding must give back the same
    // page.
    EXPECT_EQ(html, state.getStatusMessageHTML());
    EXPECT_TRUE(html.contains("<td colspan='2'><b></b>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<b>")) << html.toStdString();
    EXPECT_TRUE(html.contains("Заводской номер <b>305419896</b>, ИНН <b>123456789</b>"));
    EXPECT_TRUE(html.contains("<font color='blue'>Увеличенная точность</font>"));
    EXPECT_TRUE(html.contains("Состояние ЭКЛЗ</td><td><font color='red'>Норма</font>"));
}

TEST(StatusRecord, ModeTextAndFlagsInHtml)
{
    QKkmVaviza_State state;
    int code = -1;
    QString text;
    // Bit 5 is clear here, unlike in the previous test, and the page reports the ЭКЛЗ as absent
    // instead of normal.
    state.parseFullState(fullState(0x04, 0, 0x0C01), code, text); // bits 0, 10, 11
    const QString html = state.getStatusMessageHTML();
    EXPECT_TRUE(html.contains("<b><font color='blue'>Закрытая смена.</font></b>"));
    EXPECT_TRUE(html.contains("Рулон операционного журнала</td><td><font color='green'>Есть</font>"));
    EXPECT_TRUE(html.contains("Крышка корпуса ФР</td><td><font color='blue'>Поднята</font>"));
    EXPECT_TRUE(html.contains("Денежный ящик</td><td><font color='blue'>Открыт</font>"));
    EXPECT_TRUE(html.contains("Состояние ЭКЛЗ</td><td><font color='red'>ЭКЛЗ отсутствует</font>"));
    // Parsing the mode byte alone changes the mode text on the page; no new status answer is
    // needed.
    state.parseModeFR(5);
    EXPECT_TRUE(state.getStatusMessageHTML().contains(
        "<b><font color='red'>Блокировка по неправильному паролю налогового инспектора.</red></b>"));
}

TEST(StatusRecord, MalformedStatusAnswers)
{
    QKkmVaviza_State state;
    int code = -1;
    QString text;
    // Fills the record with mode 2 first, so that the rejected mode 8 below would be visible if it
    // were stored.
    state.parseFullState(fullState(2, 0, 0), code, text);
    ASSERT_EQ(state.modeFR, 2);

    // Wrong size: online, interface error, the record untouched.
    state.parseFullState(fullState(8, 0, 0).left(50), code, text);
    // Cutting one byte still leaves an answer, so the register counts as online even though the
    // code is 255; only the empty answer below turns it offline.
    EXPECT_TRUE(state.isOnline);
    EXPECT_EQ(code, 255);
    EXPECT_EQ(text, "Ошибка интерфейса");
    EXPECT_EQ(state.modeFR, 2);

    state.parseFullState(QByteArray(), code, text);
    EXPECT_FALSE(state.isOnline);
    EXPECT_EQ(code, 255);
    const QMap<QString, QString> map = state.getStatusAsMap();
    // When offline, the map holds nothing but the flag, so the earlier values are not reported as
    // current.
    EXPECT_EQ(map, (QMap<QString, QString>{{"isOnline", "0"}}));

    // A refusal carries its code; the device error field belongs to the link.
    QByteArray refused = fullState(2, 0, 0);
    refused[3] = char(0x50);
    // The check byte is an XOR over the frame. Changing byte 3 from 0 to 0x50 flips two bits, and
    // flipping the same two here keeps the frame consistent.
    refused[50] = char(refused[50] ^ 0x50);
    // Set to 0 so that a parser writing the refusal code into this field would be caught below.
    state.deviceErrorCode = 0;
    state.parseFullState(refused, code, text);
    EXPECT_EQ(code, 0x50);
    EXPECT_EQ(state.deviceErrorCode, 0);
}

} // namespace
