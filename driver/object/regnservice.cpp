// Service commands: the register's clock and serial number and the protected
// journal's status, the connector test, and the checked date and time
// setters, which need no device.
#include "regnrefreshframe.h"

#include "abstractregndriver.h"
#include "sysutils.h"

namespace Nox {
namespace Regn {

// Members in argument order; `checks` gives the order of the range tests.
struct Regn::ClockGroup {
    // One argument of a setter: the property it is stored in, its inclusive bounds, and the
    // parameter code reported when it is out of range.
    struct Member {
        PropertyId::Id id;
        int low;
        int high;
        int param;
    };
    const wchar_t *name;
    const wchar_t *format;
    Member members[3];
    // Indexes into members. When several arguments are bad, the first one in this order decides
    // which parameter the error names.
    int checks[3];
};

namespace {

// Both formats are given the setter's name and then three integers, so a changed format must keep
// one %ls followed by three integer fields.
const wchar_t kDateFormat[] = L">> %ls() %d.%d.%d";
const wchar_t kTimeFormat[] = L">> %ls() %02d:%02d:%02d";
constexpr int kFirstYear = 1998, kLastYear = 2089;

}  // namespace

// Common body of the four date and time setters. It logs the arguments, tests all three against
// the group's bounds and then stores them, without using the driver.
int Regn::putClockGroup(const ClockGroup &group, int first, int second, int third)
{
    const Admission admission(*this);
    if (!admission)
        return refuse(group.name);
    // Logged ahead of the range tests, so the log also shows values that are refused.
    log().write_log(3, group.format, group.name, first, second, third);
    resetResult();
    const int values[3] = {first, second, third};
    return guarded([&] {
        for (int i : group.checks) {
            // With bounds 1 to 31, the value 31 gives 30 against a span of 30 and passes, 32 gives
            // 31 and is refused, and 0 gives -1, which turns into a huge unsigned number and is
            // refused too. The subtraction is done in long long so that an extreme int cannot
            // overflow.
            const ClockGroup::Member &m = group.members[i];
            // Unsigned after the lower bound: a negative value is out of range too.
            if ((unsigned long long)((long long)values[i] - m.low) > (unsigned long long)(m.high - m.low))
                raiseError(Result::BadValue, m.param, L"");
        }
        // Reached only when all three values passed, so a refused call does not leave a mix of old
        // and new parts.
        for (int i = 0; i < 3; ++i)
            property(properties_, group.members[i].id) = values[i];
        return 0;
    });
}

int Regn::put_Date(int day, int month, int year)
{
    // The year is tested first, then the month, then the day: put_Date(32, 13, 1990) reports
    // Param::Year.
    static const ClockGroup date{L"put_Date",
                                 kDateFormat,
                                 {{PropertyId::DateDay, 1, 31, Param::Day},
                                  {PropertyId::DateMonth, 1, 12, Param::Month},
                                  {PropertyId::DateYear, kFirstYear, kLastYear, Param::Year}},
                                 {2, 1, 0}};
    return putClockGroup(date, day, month, year);
}

int Regn::put_DateEnd(int day, int month, int year)
{
    // Same bounds and test order as put_Date(), but stored in the end-of-period properties, which
    // SetDate() and SetDateTime() do not read.
    static const ClockGroup dateEnd{L"put_DateEnd",
                                    kDateFormat,
                                    {{PropertyId::DateEndDay, 1, 31, Param::Day},
                                     {PropertyId::DateEndMonth, 1, 12, Param::Month},
                                     {PropertyId::DateEndYear, kFirstYear, kLastYear, Param::Year}},
                                    {2, 1, 0}};
    return putClockGroup(dateEnd, day, month, year);
}

int Regn::put_Time(int hour, int minute, int second)
{
    // Tested in argument order, hour first, so put_Time(24, 60, 0) reports Param::Hour.
    static const ClockGroup time{L"put_Time",
                                 kTimeFormat,
                                 {{PropertyId::TimeHour, 0, 23, Param::Hour},
                                  {PropertyId::TimeMinute, 0, 59, Param::Minute},
                                  {PropertyId::TimeSecond, 0, 59, Param::Second}},
                                 {0, 1, 2}};
    return putClockGroup(time, hour, minute, second);
}

int Regn::put_TimeEnd(int hour, int minute, int second)
{
    static const ClockGroup timeEnd{L"put_TimeEnd",
                                    kTimeFormat,
                                    {{PropertyId::TimeEndHour, 0, 23, Param::Hour},
                                     {PropertyId::TimeEndMinute, 0, 59, Param::Minute},
                                     {PropertyId::TimeEndSecond, 0, 59, Param::Second}},
                                    {0, 1, 2}};
    return putClockGroup(timeEnd, hour, minute, second);
}

int Regn::SetDate()
{
    // Sends what the date properties hold at this moment. A property that holds no number goes to
    // the driver as 0.
    return command("SetDate", [&] {
        driver_->setDate(intProperty(properties_, PropertyId::DateDay), intProperty(properties_, PropertyId::DateMonth),
                         intProperty(properties_, PropertyId::DateYear), properties_);
    });
}

int Regn::SetTime()
{
    return command("SetTime", [&] {
        driver_->setTime(intProperty(properties_, PropertyId::TimeHour),
                         intProperty(properties_, PropertyId::TimeMinute),
                         intProperty(properties_, PropertyId::TimeSecond), properties_);
    });
}

int Regn::SetDateTime()
{
    // Date and time go out in one driver call, in the order day, month, year, hour, minute,
    // second.
    return command("SetDateTime", [&] {
        driver_->setDateTime(intProperty(properties_, PropertyId::DateDay),
                             intProperty(properties_, PropertyId::DateMonth),
                             intProperty(properties_, PropertyId::DateYear),
                             intProperty(properties_, PropertyId::TimeHour),
                             intProperty(properties_, PropertyId::TimeMinute),
                             intProperty(properties_, PropertyId::TimeSecond), properties_);
    });
}

int Regn::SetSerialNumber()
{
    return command("SetSerialNumber", [&] {
        driver_->setSerialNumber(textProperty(properties_, PropertyId::SerialNumber), properties_);
    });
}

int Regn::EKLZGetStatus()
{
    return command("EKLZGetStatus", [&] {
        long long amount = 0;
        driver_->eklzStatus(amount, properties_);
        // The driver reports an integer amount. SummPointPosition is read after the call, so a
        // position changed during it is the one used for the conversion.
        property(properties_, PropertyId::Summ) =
            extra_long_to_double(amount, intProperty(properties_, PropertyId::SummPointPosition));
    });
}

int Regn::TestConnector()
{
    // The connector is chosen by SlotNumber; a property without a number selects 0.
    return command("TestConnector",
                   [&] { driver_->testConnector(intProperty(properties_, PropertyId::SlotNumber), properties_); });
}

}  // namespace Regn
}  // namespace Nox
