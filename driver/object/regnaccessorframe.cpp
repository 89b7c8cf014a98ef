// The accessor frame: the forms every property accessor is made of.
#include "regnframe.h"

#include "abstractregndriver.h"

namespace Nox {
namespace Regn {

namespace {
// The object whose call this thread saw refused last; 0 when none.
thread_local unsigned long long refusedBy = 0;

// One entry line; the name is widened only for a line that is written.
template <class... Args>
void writeEntry(formatted_log_t &log, const wchar_t *format, const char *name, Args... args)
{
    // The widened name is a temporary that lives until write_log returns, so its pointer must not
    // be kept beyond this call.
    if (log.isLogLevelActive(3))
        log.write_log(3, format, Utils::Encodings::utf8_to_wstr(name).c_str(), args...);
}
}  // namespace

unsigned long long Regn::newSerial()
{
    // The pre-increment makes the first serial 1, which leaves 0 free to mean "none" in refusedBy.
    // The atomic keeps serials distinct when objects are numbered on several threads.
    static std::atomic<unsigned long long> last{0};
    return ++last;
}

int Regn::refuse(const char *name)
{
    return refuse(Utils::Encodings::utf8_to_wstr(name).c_str());
}

int Regn::refuse(const wchar_t *name)
{
    // The refusal is kept per thread and error_ is left alone, because another thread is using the
    // object. One serial is held at a time: after refusals by serials 5 and then 7, refusedHere()
    // is true only for 7.
    refusedBy = serial_;
    log().write_log(2, L"Объект Regn(0x%llx) занят другим потоком, вызов %ls отклонён", addressOf(this), name);
    return -1;
}

int Regn::refuseText(const char *name, wchar_t *buffer, int size)
{
    // A caller that ignores the -1 then reads an empty text instead of stale characters. A null
    // buffer or a size of 0 is left untouched.
    if (buffer && size > 0)
        buffer[0] = L'\0';
    return refuse(name);
}

void Regn::resetResult()
{
    error_.reset();
    forgetRefusal();
}

void Regn::forgetRefusal()
{
    // Another object's refusal stays in place, so resetting this one does not hide it.
    if (refusedBy == serial_)
        refusedBy = 0;
}

const RegnError &Regn::result() const
{
    // Built once, on the first call, and shared by all objects, so the returned reference stays
    // valid after the call.
    static const RegnError busy = [] {
        RegnError record;
        record.init(Result::PortBusy, Param::None, L"");
        return record;
    }();
    return refusedHere() ? busy : error_;
}

bool Regn::refusedHere() const
{
    return refusedBy == serial_;
}

void Regn::logEntry(const char *name)
{
    writeEntry(log(), L">> %ls()", name);
}

void Regn::logEntry(const char *name, int value)
{
    writeEntry(log(), L">> %ls() %d", name, value);
}

void Regn::logEntry(const char *name, double value)
{
    writeEntry(log(), L">> %ls() %lf", name, value);
}

void Regn::logEntry(const char *name, const wchar_t *text)
{
    writeEntry(log(), L">> %ls() %ls", name, text);
}

void Regn::logEntry(const char *name, const void *pointer)
{
    writeEntry(log(), L">> %ls() %p", name, pointer);
}

int Regn::getInt(const char *name, PropertyId::Id id, int *out)
{
    return getValue(name, out, [&] { return entry(id).toInt(0); });
}

int Regn::getFlag(const char *name, PropertyId::Id id, int *out)
{
    return getValue(name, out, [&] { return entry(id).toBool() ? 1 : 0; });
}

int Regn::getDouble(const char *name, PropertyId::Id id, double *out)
{
    return getValue(name, out, [&] { return entry(id).toDouble(0); });
}

int Regn::getText(const char *name, PropertyId::Id id, wchar_t *buffer, int size)
{
    // Texts decoded from register answers may hold a NUL; the caller's text ends there.
    return getTextOf(name, buffer, size, [&] { return std::wstring(entry(id).toWString()); });
}

int Regn::setInt(const char *name, PropertyId::Id id, int value)
{
    return setter(name, value, [&] { entry(id) = value; });
}

int Regn::setFlag(const char *name, PropertyId::Id id, int value)
{
    // Any non-zero value is stored as true: putting -5 reads back through getFlag as 1.
    return setter(name, value, [&] { entry(id) = value != 0; });
}

int Regn::setDouble(const char *name, PropertyId::Id id, double value)
{
    return setter(name, value, [&] { entry(id) = value; });
}

int Regn::setText(const char *name, PropertyId::Id id, const wchar_t *text)
{
    // Control characters are escaped in the entry line so a text cannot fake a log line.
    const std::wstring shown = Utils::escape_log_text(text ? text : L"");
    // Only the log line gets the escaped copy; the property stores the text as given, and null
    // becomes an empty text.
    return setter(name, shown.c_str(), [&] { entry(id) = text ? text : L""; });
}

// Identifiers and outputs pair by position. A null output is skipped without failing the call, so
// a caller may ask for the year alone.
int Regn::getInts(const char *name, const PropertyId::Id (&ids)[3], int *first, int *second, int *third)
{
    return getter(name, [&] {
        int *const outs[] = {first, second, third};
        for (int i = 0; i < 3; ++i) {
            if (!outs[i])
                continue;
            // The conversion finishes before the output is written, so if it throws, this output
            // keeps its old value while earlier ones are already filled.
            const int value = entry(ids[i]).toInt(0);
            *outs[i] = value;
        }
        return 0;
    });
}

}  // namespace Regn
}  // namespace Nox
