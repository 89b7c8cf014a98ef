// The benches' helper functions and widgets.
#include "benchtest.h"
#include "modalanswer.h"
#include "qt_nohelpbuttondialog.h"
#include "qt_nohelpbuttoninputdialog.h"
#include "qt_nohelpbuttonmessagebox.h"
#include "qt_noxerrorhandler.h"
#include "qt_squeezedlabel.h"
#include "qt_utils.h"
#include "regnfactory.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QThread>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// Checks text mappings of the form "key:label;" in both directions and as the content of combo
// boxes and lists, then device names, a shortened label, dialogs, the driver's error callback and
// the configuration folder. Many checks are table rows run in a loop, so a failure names its row.
// The device name tests put settings and mappings into a fake control, and the helpers read them
// back through the wrapper. Dialog tests arm a ModalAnswer before the call that opens the window,
// because that call returns only once the window is closed.
QString labelOrMiss(const QString &mapping, const QString &value)
{
    // Preset so that a miss that leaves the output alone ("missed untouched") differs from a hit
    // on an empty label ("found ").
    QString label("untouched");
    const bool found = GetValueFromMappingKey(mapping, value, label);
    return (found ? "found " : "missed ") + label;
}

TEST(MappingText, LookupsBothWays)
{
    const QString ab("1:a;2:b;");
    struct Row
    {
        const char *name;
        std::function<QString()> actual;
        QString expected;
    };
    // The first colon splits an item, so "5:USB:1;" gives the label "USB:1". For the numeric key
    // lookup, -1 means that the label is missing or has nothing before its colon, while a key that
    // is no number, like x, gives 0.
    const Row rows[] = {
        {"label of a value", [&] { return labelOrMiss(ab, "2"); }, "found b"},
        {"label of a number", [&] { QString l; GetValueFromMappingKey(ab, 1, l); return l; }, "a"},
        {"a missing value leaves the label", [&] { return labelOrMiss(ab, "3"); }, "missed untouched"},
        {"the empty last item", [&] { return labelOrMiss(ab, ""); }, "found "},
        {"a label holding a colon", [] { return labelOrMiss("4:COM4;5:USB:1;", "5"); }, "found USB:1"},
        {"mappingValue of a miss", [&] { return mappingValue(ab, "3"); }, ""},
        {"mappingValue", [&] { return mappingValue(ab, "1"); }, "a"},
        {"mappingKey", [&] { return mappingKey(ab, "a"); }, "1"},
        {"mappingKey of a miss", [&] { return mappingKey(ab, "c"); }, ""},
        {"key of a label", [&] { return QString::number(GetKeyFromMappingValue(ab, "b")); }, "2"},
        {"key that is no number", [] { return QString::number(GetKeyFromMappingValue("x:a;", "a")); }, "0"},
        {"key of a missing label", [&] { return QString::number(GetKeyFromMappingValue(ab, "c")); }, "-1"},
        {"key of a label at the start", [] { return QString::number(GetKeyFromMappingValue(":a;", "a")); }, "-1"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.actual(), row.expected) << row.name;

    // Parsing adds to the map it is given: key 0 survives, the empty item between the semicolons
    // makes no entry, and the later 1:c replaces 1:a.
    QMap<QString, QString> parsed{{"0", "kept"}};
    parseMapping("1:a;;2:b;1:c;", parsed);
    EXPECT_EQ(parsed, (QMap<QString, QString>{{"0", "kept"}, {"1", "c"}, {"2", "b"}}));
}

TEST(MappingText, FillsComboBoxes)
{
    QComboBox box;
    strToComboBox(&box, "1:a;2:b;", true);
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(0), "1 - a");
    EXPECT_EQ(box.itemData(0).toString(), "1");
    // Filling replaces the former items, so the two from the first call are gone and an empty
    // mapping leaves none.
    strToComboBox(&box, "1:a;", false);
    EXPECT_EQ(box.itemText(0), "a");
    strToComboBox(&box, "", true);
    EXPECT_EQ(box.count(), 0);
    // Nothing to compare here: the call only has to return when the box is null.
    strToComboBox(nullptr, "1:a;", true);

    struct Row
    {
        const char *name;
        const wchar_t *mapping;
        const wchar_t *selected;
        QString current;
        bool enabled;
    };
    // In "2@1:a;2:b;" the 2 before the @ is the default key, so b becomes current unless a
    // selected value such as 1 overrides it. "1:a;2:b" lacks its last semicolon, so only a is
    // taken.
    const Row rows[] = {
        {"default in front", L"2@1:a;2:b;", nullptr, "b", true},
        {"a selected value wins", L"2@1:a;2:b;", L"1", "a", true},
        {"no match selects the first", L"1:a;2:b;", L"7", "a", true},
        {"fixed", L"FIXED:x;", nullptr, "x", false},
        {"an unfinished item is not read", L"1:a;2:b", nullptr, "a", true},
    };
    // The rows share one box, so each must also undo what the row before it left: the last one has
    // to enable the box again after the fixed one.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WStrToQCombo(&box, row.mapping, row.selected), 0);
        EXPECT_EQ(box.currentText(), row.current);
        EXPECT_EQ(box.isEnabled(), row.enabled);
    }
    // These checks depend on the unfinished mapping staying the last row: it leaves a single item
    // with key 1.
    EXPECT_EQ(box.count(), 1);
    EXPECT_EQ(QComboGetSelection(&box), "1");
    EXPECT_EQ(cmbData(&box), 1);
    box.setCurrentIndex(-1);
    EXPECT_TRUE(QComboGetSelection(&box).isNull());
    EXPECT_EQ(cmbData(&box), -1);
    EXPECT_EQ(cmbData(nullptr), -1);
}

TEST(MappingText, FillsCheckableLists)
{
    QListWidget list;
    // A dollar sign splits the key in two: TTY goes to UserRole and ttyUSB0 to the role after it.
    // The item with nothing before the dollar sign and the empty item are dropped, which leaves
    // two rows.
    WStrToQListWidget(&list, "TTY$ttyUSB0:Файл устройства;$:пусто;;COM1:COM1;");
    ASSERT_EQ(list.count(), 2);
    const QListWidgetItem *tty = list.item(0);
    EXPECT_EQ(tty->text(), "Файл устройства");
    EXPECT_EQ(tty->checkState(), Qt::Checked);
    EXPECT_TRUE(tty->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(tty->data(Qt::UserRole).toString(), "TTY");
    EXPECT_EQ(tty->data(Qt::UserRole + 1).toString(), "ttyUSB0");
    EXPECT_EQ(list.item(1)->data(Qt::UserRole).toString(), "COM1");
    EXPECT_FALSE(list.item(1)->data(Qt::UserRole + 1).isValid());
}

TEST(MappingText, CopiesTextIntoWideBuffers)
{
    // One element too short for three letters and the terminating zero, so the buffer has to grow
    // to 4. The result counts the letters only, and the std::wstring below relies on the zero to
    // find the end.
    QVector<wchar_t> buffer(3, L'x');
    EXPECT_EQ(QStringToWChar("Жук", buffer), 3);
    EXPECT_EQ(buffer.size(), 4);
    EXPECT_EQ(std::wstring(buffer.constData()), L"Жук");
}

// Prepares every setting a device name can draw on except Port, which the name test sets itself
// because it decides which of the others are used. The wrapper comes from the factory and goes
// back to it after each test.
class DeviceNameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        regn = fakeControl("regn");
        // A fatal failure in SetUp keeps gtest from running the test body, so the bodies use the
        // control and the wrapper without checking them.
        ASSERT_NE(regn, nullptr);
        wrapper = factory.create(RegnFactory::ECR);
        ASSERT_NE(wrapper, nullptr);
        regn->setMapping(L"Model", L"61:Модель 61;");
        regn->setSingleSetting(L"Model", L"61");
        regn->setMapping(L"BaudRate", L"9600:9600;115200:115200;");
        regn->setSingleSetting(L"BaudRate", L"115200");
        regn->setSingleSetting(L"TTYSuffix", L"ttyUSB0");
        regn->setSingleSetting(L"IPAddress", L"127.0.0.1");
        regn->setSingleSetting(L"IPPort", L"7778");
        regn->setSingleSetting(L"MACAddress", L"00:11:22:33:44:55");
    }
    void TearDown() override { factory.release(RegnFactory::ECR, &wrapper); }

    FakeRegnControl *regn = nullptr;
    RegnFactory factory;
    QNoxRegn *wrapper = nullptr;
};

TEST_F(DeviceNameTest, NameFollowsThePort)
{
    struct Row
    {
        const wchar_t *portLabel;
        QString expected;
    };
    // The port's label decides, as the key is 7 in every row. A device file shows its suffix and
    // the baud rate, TCP and UDP the address with its port, COM3 its own label and the baud rate,
    // Bluetooth the MAC address, and the USB label stands alone.
    const Row rows[] = {
        {L"Файл устройства", "Модель 61 (ttyUSB0 115200)"},
        {L"TCP/IP", "Модель 61 (127.0.0.1:7778)"},
        {L"UDP/IP", "Модель 61 (127.0.0.1:7778)"},
        {L"COM3", "Модель 61 (COM3 115200)"},
        {L"Bluetooth", "Модель 61 (00:11:22:33:44:55)"},
        {L"USB:1-2", "Модель 61 (USB:1-2)"},
    };
    for (const Row &row : rows) {
        regn->setMapping(L"Port", L"7:" + std::wstring(row.portLabel) + L";");
        regn->setSingleSetting(L"Port", L"7");
        EXPECT_EQ(defaultDeviceName(wrapper->nox()), row.expected);
    }
    // Any other port, or none the mapping names: the current time.
    for (const wchar_t *other : {L"7:Wi-Fi;", L"8:TCP/IP;"}) {
        // The Port setting is still 7 from the loop above, so the first mapping yields a label
        // with no rule of its own and the second yields no label.
        regn->setMapping(L"Port", other);
        const QString name = defaultDeviceName(wrapper->nox());
        EXPECT_TRUE(QRegularExpression("^\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$").match(name).hasMatch())
            << name.toStdString();
    }
}

TEST_F(DeviceNameTest, LongSettingsAreReadWhole)
{
    const std::wstring longValue(5000, L'z');
    regn->setSingleSetting(L"Caption", longValue);
    // Clears the calls recorded so far, so that the count below covers only the reads made by the
    // helper; the value is then set again for that read.
    regn->reset();
    regn->setSingleSetting(L"Caption", longValue);
    EXPECT_EQ(readCurrentSetting(wrapper->nox(), L"Caption"), QString::fromStdWString(longValue));
    const auto calls = regn->callsOf("get_DeviceSingleSetting");
    ASSERT_EQ(calls.size(), 2u);
    // The first read offers 2048 characters, too few for 5000, so a second one asks for 5001: the
    // text and its terminating zero.
    EXPECT_EQ(calls[0].args, L"\"Caption\", buffer, 2048");
    EXPECT_EQ(calls[1].args, L"\"Caption\", buffer, 5001");

    // A value the mapping does not list has no description.
    regn->setSingleSetting(L"Model", L"62");
    EXPECT_TRUE(readDescriptionOfCurrentSetting(wrapper->nox(), L"Model").isNull());
    regn->setResult("get_DeviceSingleSetting", -1);
    EXPECT_EQ(readCurrentSetting(wrapper->nox(), L"Model"), "");
}

TEST(SqueezedLabel, ElidesToItsWidthWithTheWholeTextAsTooltip)
{
    const QString text("Регистратор на очень длинном последовательном порту");
    SqueezedLabel label;
    label.resize(60, 20);
    label.show();
    label.setText(text);
    EXPECT_NE(label.text(), text);
    EXPECT_EQ(label.toolTip(), text);
    EXPECT_EQ(label.fullText(), text);
    EXPECT_EQ(label.minimumSizeHint().width(), -1);

    // No new setText here: the resize alone has to bring the full text back and drop the tooltip,
    // which is there only while the text is cut.
    label.resize(2000, 20);
    EXPECT_EQ(label.text(), text);
    EXPECT_TRUE(label.toolTip().isEmpty());

    label.clear();
    EXPECT_TRUE(label.fullText().isNull());
    EXPECT_TRUE(label.text().isEmpty());
}

TEST(NoHelpButton, DialogsAndBoxesHaveNoContextHelp)
{
    NoHelpButtonDialog dialog;
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);

    ModalAnswer box("OK");
    NoHelpButtonMessageBox::critical(nullptr, "Ошибка", "Нет связи");
    ASSERT_TRUE(box.answered()) << box.error().toStdString();
    EXPECT_EQ(box.text(), "Нет связи");
}

TEST(NoHelpButton, InputDialogsWithAndWithoutOk)
{
    // The stock dialog's one line field has no name: an empty name finds it.
    ModalAnswer accept("OK");
    accept.fill("", "введено");
    EXPECT_EQ(NoHelpButtonInputDialog::getText(nullptr, "Имя", "Новое имя:", QLineEdit::Normal, "старое", nullptr),
              "введено");
    EXPECT_TRUE(accept.answered()) << accept.error().toStdString();
    EXPECT_EQ(accept.title(), "Имя");

    ModalAnswer cancel("Cancel");
    // Starts as true, so the check below proves that Cancel writes false.
    bool ok = true;
    EXPECT_TRUE(NoHelpButtonInputDialog::getText(nullptr, "Имя", "Новое имя:", QLineEdit::Normal, "x", &ok).isNull());
    EXPECT_FALSE(ok);

    ModalAnswer number("OK");
    EXPECT_EQ(NoHelpButtonInputDialog::getInt(nullptr, "Номер", "Номер:", &ok, 42, 0, 100), 42);
    EXPECT_TRUE(ok);
    // Cancel gives 0 and not the preset 42. Since 0 also lies in the allowed range, only the flag
    // tells a cancelled dialog from an entered 0.
    ModalAnswer noNumber("Cancel");
    EXPECT_EQ(NoHelpButtonInputDialog::getInt(nullptr, "Номер", "Номер:", &ok, 42, 0, 100), 0);
    EXPECT_FALSE(ok);
}

TEST(QNoxErrorHandler, DriverErrorsFromAnyThreadReachTheGuiThreadQueued)
{
    QNoxErrorHandler handler;
    QObject receiver;
    std::vector<std::pair<int, bool>> received;  // code, on the GUI thread
    // The receiver is the connection's context, so a signal emitted on another thread is queued
    // for the receiver's thread instead of running the lambda at once.
    QObject::connect(&handler, &QNoxErrorHandler::errorOccurred, &receiver, [&](int code) {
        received.emplace_back(code, QThread::currentThread() == receiver.thread());
    });
    Nox::AbstractErrorHandler *callback = &handler;
    // Preset to -1, so a 0 shows that the callback really returned.
    int results[2] = {-1, -1};
    std::thread reader([&] {
        results[0] = callback->onErrorOccurred(-21);
        results[1] = callback->showWarning(L"Заголовок", L"Текст");
    });
    // After the join the signal has been emitted, yet nothing may have arrived until events are
    // processed. The join also orders the thread's writes to the results before the reads below.
    reader.join();
    EXPECT_TRUE(received.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(received, (std::vector<std::pair<int, bool>>{{-21, true}}));
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0);
}

TEST(Folders, ConfigDirIsMadePrivateUnderHome)
{
    const QString home = QDir::homePath();
    // Matters because the test deletes .ovra under this home further down.
    EXPECT_TRUE(home.startsWith(QDir::tempPath())) << "the test program's own home";
    const QString folder = configDir();
    EXPECT_EQ(folder, home + "/.ovra/drivers9/");
    const QFileInfo info(folder);
    ASSERT_TRUE(info.isDir());
    // The mask keeps only the group and other bits, all of which must be off; the owner's bits are
    // not compared.
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther
                                    | QFile::ExeGroup | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_FALSE(QFileInfo(home + "/.ovra").permissions() & QFile::ReadOther);

    // Made again when it disappears while the program runs.
    QDir(home + "/.ovra").removeRecursively();
    // The path alone is not enough: the second call must notice the missing folders and create
    // them again.
    EXPECT_EQ(configDir(), folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(appDir().endsWith('/'));
}

}  // namespace
