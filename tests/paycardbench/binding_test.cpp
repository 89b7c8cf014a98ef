// The bench's binding to the payment-card library: the wrapper's reading of
// results and texts, the device list's numbering, the factory without a library.
#include "idlepaycard.h"
#include "paycarddevicelist.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using PayCard = Nox::PayCard::IPayCard;

// Copies what fits, ends it with a terminator and returns the full length plus one whatever the
// buffer's size, so a caller with a short buffer learns how much to ask for. A text of 5000
// characters with a buffer of 1024 stores 1023 and answers 5001; an empty text answers 1.
int copyText(const std::wstring &text, wchar_t *buffer, int size)
{
    if (buffer && size > 0) {
        const size_t n = std::min(text.size(), size_t(size - 1));
        text.copy(buffer, n);
        buffer[n] = L'\0';
    }
    return int(text.size()) + 1;
}

// A driver object whose result record and slip the test sets.
class ScriptedPayCard : public IdlePayCard
{
public:
    int get_ResultCode(int *value) override { *value = code; return 0; }
    int get_ResultDescription(wchar_t *buffer, int size) override { return copyText(description, buffer, size); }
    int get_BadParam(int *value) override { *value = badParam; return 0; }
    int get_BadParamDescription(wchar_t *buffer, int size) override
    {
        return copyText(badParamDescription, buffer, size);
    }
    int get_SlipText(wchar_t *buffer, int size) override
    {
        // Counted before the answer is chosen, so reads answered by slipResult count as well.
        ++slipReads;
        // With slipResult set the buffer is left untouched, and only the returned number tells the
        // caller that there is no text.
        return slipResult ? *slipResult : copyText(slip, buffer, size);
    }
    // Writes nothing: the wrapper's own start value shows.
    int get_ResponseCode(int *) override { return -1; }

    int code = 0;
    int badParam = 0;
    std::wstring description, badParamDescription, slip;
    // When set, what the getter answers instead of the slip.
    std::optional<int> slipResult;
    int slipReads = 0;
};

TEST(PaycardBinding, NegativeResultsBecomeTheDriversOwnErrorText)
{
    // The sign of the result decides, not the code: 7 comes back although the object holds -6. A
    // negative result with code 0 also comes back as it is. The parameter text is added in
    // brackets only when badParam is not 0 and the text is not empty, which the rows with an empty
    // text and with badParam 0 show.
    struct Case {
        int result, code, badParam;
        const wchar_t *description, *badParamDescription;
        const char *thrown;  // null: the result comes back unchanged
    } cases[] = {
        {0, -6, 0, L"x", L"", nullptr},
        {7, -6, 0, L"x", L"", nullptr},
        {-1, 0, 0, L"Ошибок нет", L"", nullptr},
        {-1, -10060, 0, L"Операция отклонена", L"", "[-10060] Операция отклонена"},
        {-1, -6, -9, L"Недопустимое значение", L"Ошибка в свойстве Summ",
         "[-6] Недопустимое значение (Ошибка в свойстве Summ)"},
        {-1, -6, -9, L"Недопустимое значение", L"", "[-6] Недопустимое значение"},
        {-2, -6, 0, L"Недопустимое значение", L"не читается", "[-6] Недопустимое значение"},
    };
    for (const Case &c : cases) {
        ScriptedPayCard object;
        object.code = c.code;
        object.badParam = c.badParam;
        object.description = c.description;
        object.badParamDescription = c.badParamDescription;
        // The wrapper only borrows the object, which is on the stack and is declared first, so
        // that it outlives the wrapper.
        QNoxPaycard wrapper(&object);
        if (!c.thrown) {
            EXPECT_EQ(wrapper.raiseError(c.result), c.result) << c.result << " " << c.code;
            continue;
        }
        try {
            wrapper.raiseError(c.result);
            // Unlike FAIL, this does not leave the test, so the remaining rows still run.
            ADD_FAILURE() << "no exception for " << c.code;
        } catch (const Exception &e) {
            EXPECT_STREQ(e.what(), c.thrown);
        }
    }
}

TEST(PaycardBinding, TextsAreReadWholeAndEmptyResultsGiveNoText)
{
    ScriptedPayCard object;
    QNoxPaycard wrapper(&object);
    EXPECT_EQ(wrapper.defaultBufferSize(), 1024);

    std::wstring slip;
    // Longer than the default buffer of 1024, and cycling through 32 letters, so that a lost or
    // shifted piece changes the text.
    for (int i = 0; i < 5000; ++i)
        slip += wchar_t(L'А' + i % 32);
    object.slip = slip;
    EXPECT_EQ(wrapper.getBuff(&PayCard::get_SlipText), QString::fromStdWString(slip));
    // One read that comes up short, answering 5001, and one that fits.
    EXPECT_EQ(object.slipReads, 2);

    for (int result : {0, -1}) {
        object.slipResult = result;
        EXPECT_TRUE(wrapper.getBuff(&PayCard::get_SlipText).isEmpty()) << result;
    }
    // The getter fails with -1 and writes nothing, yet getInt neither throws nor returns the -1.
    EXPECT_EQ(wrapper.getInt(&PayCard::get_ResponseCode), 0);
}

TEST(PaycardBinding, WrapperWithoutObjectIsAMissingDevice)
{
    QNoxPaycard wrapper;
    try {
        wrapper.nox();
        FAIL() << "no exception";
    } catch (const DeviceNotFoundException &e) {
        EXPECT_EQ(e.whatQString(), QString("Несуществующее устройство"));
    }
    EXPECT_THROW(wrapper.getInt(&PayCard::get_ResponseCode), DeviceNotFoundException);
    // The error text is read from the object, so without one the missing device is reported
    // instead.
    EXPECT_THROW(wrapper.raiseError(-1), DeviceNotFoundException);
}

// The test program's folder holds no libpaycard.so.
class CountedPayCard : public IdlePayCard
{
public:
    explicit CountedPayCard(int *live) : live_(live) { ++*live_; }
    ~CountedPayCard() override { --*live_; }

private:
    // The test's counter, which must outlive the object because the destructor writes to it.
    int *live_;
};

TEST(PaycardBinding, WithoutTheLibraryNothingIsCreatedAndReleaseOnlyDeletesTheWrapper)
{
    PaycardDeviceList list;
    EXPECT_FALSE(list.isReady());
    EXPECT_FALSE(list.lastError().isEmpty());
    EXPECT_EQ(list.create(), nullptr);

    int live = 0;
    CountedPayCard object(&live);
    auto *wrapper = new QNoxPaycard(&object);
    // The wrapper is deleted and the caller's pointer set to null, while the counter staying at 1
    // shows that the wrapped object was not destroyed.
    list.release(&wrapper);
    EXPECT_EQ(wrapper, nullptr);
    EXPECT_EQ(live, 1);

    QNoxPaycard *empty = new QNoxPaycard;
    QNoxPaycard *kept = empty;
    // The exception comes before anything is deleted and the pointer keeps its value, so the test
    // still owns the wrapper and deletes it itself.
    EXPECT_THROW(list.release(&empty), DeviceNotFoundException);
    EXPECT_EQ(empty, kept);
    delete empty;

    QTemporaryDir folder;
    EXPECT_FALSE(list.load(folder.path() + "/paycard"));
    EXPECT_FALSE(list.isReady());
}

TEST(PaycardDeviceList, IdsRiseFromOneAndAreNotReusedUntilClear)
{
    PaycardDeviceList list;
    IdlePayCard objects[4];
    // A refused null uses up no number: the next device still gets 1.
    EXPECT_EQ(list.addDevice(nullptr), -1);
    EXPECT_EQ(list.addDevice(new QNoxPaycard(&objects[0])), 1);
    EXPECT_EQ(list.addDevice(new QNoxPaycard(&objects[1])), 2);
    // Adding does not select, so there is no current device yet, although two are held.
    EXPECT_THROW(list.device(), DeviceNotFoundException);
    EXPECT_EQ(list.device(2)->nox(), &objects[1]);

    list.setCurrentDevice(2);
    // An unknown id is ignored and 2 stays current.
    list.setCurrentDevice(9);
    EXPECT_EQ(list.device()->nox(), &objects[1]);

    list.removeDevice(7);
    // Removing the current device leaves none current; device 1 does not take its place.
    list.removeDevice(2);
    EXPECT_EQ(list.count(), 1);
    EXPECT_THROW(list.device(), DeviceNotFoundException);
    EXPECT_THROW(list.device(2), DeviceNotFoundException);
    EXPECT_THROW(list.device(-5), DeviceNotFoundException);
    // The freed 2 is not given out again, so an old id cannot come to mean another device.
    EXPECT_EQ(list.addDevice(new QNoxPaycard(&objects[2])), 3);

    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.addDevice(new QNoxPaycard(&objects[3])), 1);
    EXPECT_THROW(list.device(), DeviceNotFoundException);
}

TEST(PaycardDeviceList, AWrapperWithoutObjectStaysInTheList)
{
    PaycardDeviceList list;
    const int id = list.addDevice(new QNoxPaycard);
    // The wrapper cannot be released without an object, and the entry must survive that exception.
    EXPECT_THROW(list.removeDevice(id), DeviceNotFoundException);
    EXPECT_EQ(list.count(), 1);
}

}  // namespace

namespace {

TEST(PaycardFactory, LoadsAnotherPathAndReleasesThroughTheLibrary)
{
    PaycardFactory factory;
    ASSERT_TRUE(factory.load(PAYCARD_LIBRARY)) << factory.lastError().toStdString();
    EXPECT_TRUE(factory.isReady());
    QNoxPaycard *wrapper = factory.create();
    ASSERT_NE(wrapper, nullptr);
    // The library's own object: its name and the wrapper's reading of a failure.
    EXPECT_EQ(wrapper->getBuff(&PayCard::get_DriverName), QString("PayCard"));
    // Called on the object itself, past the wrapper, so the refusal shows as -1 and raiseError
    // then reads its record.
    EXPECT_EQ(wrapper->nox()->put_CharLineLength(0), -1);
    try {
        wrapper->raiseError(-1);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.whatQString().startsWith("[-6] ")) << e.what();
    }
    // Released while the library that made the object is still the one loaded; the next step loads
    // another.
    factory.release(&wrapper);
    EXPECT_EQ(wrapper, nullptr);

    // A library that hands out no object gives no wrapper either.
    ASSERT_TRUE(factory.load(FAKE_PAYCARD_NULL_LIBRARY)) << factory.lastError().toStdString();
    EXPECT_TRUE(factory.isReady());
    EXPECT_EQ(factory.create(), nullptr);
}

}  // namespace
