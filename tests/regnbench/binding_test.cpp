// The bench's binding to the driver libraries, against the fake libregn.so
// and libquillet.so that sit beside this test program.
#include "benchtest.h"
#include "qt_utils.h"
#include "regnfactory.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Regn = Nox::Regn::IRegn;

// Global because a Qt message handler is a plain function pointer and cannot carry state of its
// own. A test clears it before installing the handler.
QStringList debugLines;

// Collects messages of any severity and drops type and context, so a test compares bare texts in
// the order they were logged.
void collectDebug(QtMsgType, const QMessageLogContext &, const QString &message)
{
    debugLines << message;
}

// Starts each test with both fakes reset, so recorded versions, releases and scripted answers
// belong to that test alone. The pointers are set in SetUp and are checked there, so the tests use
// them without a null check.
class BindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        regn = fakeControl("regn");
        quillet = fakeControl("quillet");
        ASSERT_NE(regn, nullptr);
        ASSERT_NE(quillet, nullptr);
    }

    FakeRegnControl *regn = nullptr;
    FakeRegnControl *quillet = nullptr;
};

// No load call is made here: constructing the factory is enough to make both kinds ready.
TEST_F(BindingTest, BothLibrariesOfTheProgramFolderAreLoadedAndAskedForVersion15)
{
    RegnFactory factory;
    ASSERT_TRUE(factory.isReady(RegnFactory::ECR));
    ASSERT_TRUE(factory.isReady(RegnFactory::Printer));
    QNoxRegn *ecr = factory.create(RegnFactory::ECR);
    QNoxRegn *printer = factory.create(RegnFactory::Printer);
    ASSERT_NE(ecr, nullptr);
    ASSERT_NE(printer, nullptr);
    // A vector with the single element 15 checks two things at once: the version asked for, and
    // that each library was asked exactly once.
    EXPECT_EQ(regn->requestedVersions(), std::vector<int>{15});
    EXPECT_EQ(quillet->requestedVersions(), std::vector<int>{15});

    // Each object goes back to the library that made it.
    const void *ecrObject = ecr->nox();
    // Both addresses are read before the release, because release sets the wrapper pointers to
    // null and the comparison below still needs them.
    const void *printerObject = printer->nox();
    factory.release(RegnFactory::Printer, &printer);
    factory.release(RegnFactory::ECR, &ecr);
    EXPECT_EQ(ecr, nullptr);
    EXPECT_EQ(printer, nullptr);
    using Release = std::pair<const void *, std::string>;
    // Each record pairs the released address with the name of the library that received it. An ECR
    // object handed to the other library would show up in the wrong list.
    EXPECT_EQ(regn->releases(), (std::vector<Release>{{ecrObject, "regn"}}));
    EXPECT_EQ(quillet->releases(), (std::vector<Release>{{printerObject, "quillet"}}));
    EXPECT_EQ(regn->liveObjects(), 0);
    EXPECT_EQ(quillet->liveObjects(), 0);
}

TEST_F(BindingTest, MissingLibraryIsReportedAndLeavesTheOtherUsable)
{
    QTemporaryDir empty;
    // The folder is new and empty, so the load fails whatever prefix or suffix is tried around
    // this base name.
    const QString missing = empty.path() + "/quillet";
    RegnFactory factory;
    debugLines.clear();
    // The handler is process-wide. It is put back right after the load and before the first
    // expectation, so later messages do not land in debugLines.
    QtMessageHandler previous = qInstallMessageHandler(collectDebug);
    const bool loaded = factory.load(RegnFactory::Printer, missing);
    qInstallMessageHandler(previous);

    EXPECT_FALSE(loaded);
    EXPECT_FALSE(factory.isReady(RegnFactory::Printer));
    // Creating from a kind that is not ready gives null rather than an exception.
    EXPECT_EQ(factory.create(RegnFactory::Printer), nullptr);
    const QString error = factory.lastError(RegnFactory::Printer);
    EXPECT_FALSE(error.isEmpty());
    // Exactly one line is expected: the path as it was passed in, then the text lastError gives.
    // The two-argument arg() fills both places in one pass, so a percent sign in the path is not
    // taken for a placeholder.
    EXPECT_EQ(debugLines, QStringList{QString("<%1> load error [%2]").arg(missing, error)});

    // The failed load concerned the Printer kind; ECR must still create and release as before.
    QNoxRegn *ecr = factory.create(RegnFactory::ECR);
    ASSERT_NE(ecr, nullptr);
    factory.release(RegnFactory::ECR, &ecr);
}

TEST_F(BindingTest, AnUnknownKindNamesNoLibrary)
{
    RegnFactory factory;
    // The cast makes a value that is neither ECR nor Printer, to exercise the factory's answer for
    // a kind it has no library for.
    const auto other = static_cast<RegnFactory::PrinterDevice>(2);
    EXPECT_FALSE(factory.isReady(other));
    EXPECT_EQ(factory.create(other), nullptr);
    EXPECT_TRUE(factory.lastError(other).isEmpty());
    // The path names a library that exists, so the refusal must come from the kind and not from
    // the file.
    EXPECT_FALSE(factory.load(other, benchLibraryPath("regn")));

    QNoxRegn *ecr = factory.create(RegnFactory::ECR);
    ASSERT_NE(ecr, nullptr);
    // The raw object is kept because the release below nulls the only wrapper pointer while the
    // object itself stays alive.
    Regn *const object = ecr->nox();
    factory.release(other, &ecr);
    EXPECT_EQ(ecr, nullptr);
    EXPECT_TRUE(regn->releases().empty());
    // One request in total, so create() with the unknown kind did not fall through to this
    // library.
    EXPECT_TRUE(regn->requestedVersions() == std::vector<int>{15});

    // The object the unknown kind left alive goes back to its library, so the
    // next test finds none.
    QNoxRegn *orphan = new QNoxRegn(object);
    factory.release(RegnFactory::ECR, &orphan);
    EXPECT_EQ(regn->liveObjects(), 0);
}

TEST_F(BindingTest, ALibraryThatHandsOutNoObjectGivesNoWrapper)
{
    RegnFactory factory;
    // Set after the factory is built: the library is loaded and ready, and just the creation
    // yields null. The recorded version request shows the library was really asked.
    regn->setCreateNull(true);
    EXPECT_EQ(factory.create(RegnFactory::ECR), nullptr);
    EXPECT_EQ(regn->requestedVersions(), std::vector<int>{15});
}

TEST_F(BindingTest, AWrapperWithoutObjectThrowsDeviceNotFound)
{
    RegnFactory factory;
    // A default-constructed wrapper holds no driver object.
    QNoxRegn empty;
    EXPECT_THROW(empty.nox(), DeviceNotFoundException);
    EXPECT_THROW(empty.getInt(&Regn::get_Model), DeviceNotFoundException);
    EXPECT_THROW(empty.getBuff(&Regn::get_Caption), DeviceNotFoundException);
    EXPECT_THROW(empty.raiseError(-1), DeviceNotFoundException);
    // Zero is no failure, so it is returned without needing the object; -1 above needs the
    // driver's error text and therefore throws.
    EXPECT_EQ(empty.raiseError(0), 0);
    // EXPECT_THROW swallows the exception, so it is thrown once more to read its text, both as
    // QString and as the plain bytes of what().
    try {
        empty.nox();
    } catch (const Exception &e) {
        EXPECT_EQ(e.whatQString(), QString("Несуществующее устройство"));
        EXPECT_STREQ(e.what(), "Несуществующее устройство");
    }
    // The wrapper stays the caller's when there is nothing to release.
    QNoxRegn *wrapper = new QNoxRegn;
    // Release throws before it touches the pointer, which is why the test still owns the wrapper
    // and deletes it by hand.
    EXPECT_THROW(factory.release(RegnFactory::ECR, &wrapper), DeviceNotFoundException);
    EXPECT_NE(wrapper, nullptr);
    delete wrapper;
}

// Adds one live ECR wrapper per test. The factory is a member, so it is constructed before SetUp
// and destroyed after TearDown has given the wrapper back.
class WrapperTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        wrapper = factory.create(RegnFactory::ECR);
        ASSERT_NE(wrapper, nullptr);
        // A second reset, after the base class's one, drops what creating the wrapper recorded;
        // tests here count calls from zero.
        regn->reset();
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp failed, so the wrapper may still be null.
        if (wrapper)
            factory.release(RegnFactory::ECR, &wrapper);
    }

    // Gives just the recorded arguments of one operation, in call order, so the number of calls
    // and their buffer sizes compare in one step.
    std::vector<std::wstring> argsOf(const std::string &op) const
    {
        std::vector<std::wstring> args;
        for (const auto &call : regn->callsOf(op))
            args.push_back(call.args);
        return args;
    }

    RegnFactory factory;
    QNoxRegn *wrapper = nullptr;
};

TEST_F(WrapperTest, TextIsReadOnceOrOnceMoreWithTheSizeTheDriverNeeds)
{
    const std::wstring long256(256, L'x');
    // A marker far above any result used in the rows; it means that the fake's result is left
    // unscripted.
    const int TrueSize = 1 << 30;  // no scripted result: the text's own size
    struct Row
    {
        const char *name;
        std::wstring text;
        int result;
        std::vector<std::wstring> calls;
        QString expected;
    };
    // Sizes count the terminator: 255 characters need 256 and fit the first buffer, so one call is
    // enough. With 256 characters the driver answers 257, more than 256, and the text is read
    // again with 257 + 1 = 258. A result of -1 or 0 gives an empty string and no second call,
    // although a text is scripted.
    const Row rows[] = {
        {"fits", L"abc", TrueSize, {L"buffer, 256"}, "abc"},
        {"exactly the buffer", std::wstring(255, L'y'), 256, {L"buffer, 256"}, QString(255, 'y')},
        {"one more than the buffer", long256, 257, {L"buffer, 256", L"buffer, 258"}, QString(256, 'x')},
        {"a failure", L"abc", -1, {L"buffer, 256"}, ""},
        {"zero", L"abc", 0, {L"buffer, 256"}, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Without a reset per row, the calls and the scripted result of the row before would leak
        // into this one.
        regn->reset();
        regn->setText("get_Caption", row.text);
        if (row.result != TrueSize)
            regn->setResult("get_Caption", row.result);
        EXPECT_EQ(wrapper->getBuff(&Regn::get_Caption), row.expected);
        EXPECT_EQ(argsOf("get_Caption"), row.calls);
    }
}

TEST_F(WrapperTest, IntegersAndDatesAreReadThroughTheGivenGetter)
{
    regn->setNumbers("get_Model", {61});
    EXPECT_EQ(wrapper->getInt(&Regn::get_Model), 61);

    // The numbers follow the getter's output order: day, month, year.
    regn->setNumbers("get_Date", {19, 12, 2026});
    EXPECT_EQ(wrapper->getDate(&Regn::get_Date), QDate(2026, 12, 19));
    regn->setNumbers("get_Time", {23, 59, 58});
    EXPECT_EQ(wrapper->getTime(&Regn::get_Time), QTime(23, 59, 58));

    // A failing getter leaves its outputs: the date of day, month and year 0.
    regn->setResult("get_DateEnd", -1);
    // Day 0 and month 0 do not exist, so the untouched zeros make an invalid date.
    EXPECT_FALSE(wrapper->getDate(&Regn::get_DateEnd).isValid());
    regn->setResult("get_TimeEnd", -1);
    // Zeros do form a valid time, so a failed time read comes back as midnight and isValid() would
    // not show the failure.
    EXPECT_EQ(wrapper->getTime(&Regn::get_TimeEnd), QTime(0, 0, 0));

    // The setters split the value in the same order as the getters and pass the driver's result,
    // here 0, back to the caller.
    EXPECT_EQ(wrapper->setDate(&Regn::put_DateEnd, QDate(2026, 12, 19)), 0);
    EXPECT_EQ(wrapper->setTime(&Regn::put_Time, QTime(7, 8, 9)), 0);
    EXPECT_EQ(argsOf("put_DateEnd"), std::vector<std::wstring>{L"19, 12, 2026"});
    EXPECT_EQ(argsOf("put_Time"), std::vector<std::wstring>{L"7, 8, 9"});
}

TEST_F(WrapperTest, ANegativeResultBecomesTheDriversErrorText)
{
    struct Row
    {
        const char *name;
        int code;
        int badParam;
        std::wstring badParamText;
        QString expected;
    };
    // The code and text come from the driver's own getters, not from the -1 passed in: -6 and X
    // give "[-6] X". The bad parameter's text is added in brackets when its code is -15 and the
    // text is not empty; with code 0 the scripted Y is ignored.
    const Row rows[] = {
        {"no bad parameter", -6, 0, L"Y", "[-6] X"},
        {"a bad parameter", -6, -15, L"Y", "[-6] X (Y)"},
        {"a bad parameter without text", -6, -15, L"", "[-6] X"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        regn->reset();
        // The scripted numbers are doubles, and braces do not allow an int variable to narrow to
        // double, hence the cast.
        regn->setNumbers("get_ResultCode", {double(row.code)});
        regn->setText("get_ResultDescription", L"X");
        regn->setNumbers("get_BadParam", {double(row.badParam)});
        regn->setText("get_BadParamDescription", row.badParamText);
        try {
            wrapper->raiseError(-1);
            // Reached when raiseError returns instead of throwing; without it such a row would
            // pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            EXPECT_EQ(e.whatQString(), row.expected);
        }
    }
}

TEST_F(WrapperTest, ResultsThatAreNoFailureComeBackUnchanged)
{
    EXPECT_EQ(wrapper->raiseError(0), 0);
    EXPECT_EQ(wrapper->raiseError(5), 5);
    // Zero and positive results are returned without a single question to the driver.
    EXPECT_TRUE(regn->calls().empty());

    // A negative result the driver did not record as an error.
    EXPECT_EQ(wrapper->raiseError(-1), -1);
    // One call means the wrapper stopped after reading the result code and did not go on to the
    // description.
    EXPECT_EQ(regn->calls().size(), 1u);
    EXPECT_EQ(regn->calls().front().op, "get_ResultCode");
}

}  // namespace
