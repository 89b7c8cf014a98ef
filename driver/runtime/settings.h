#pragma once

#include <map>
#include <string>
#include <vector>

// One setting or property: wide text and whether anything was ever assigned.
class Value
{
public:
    Value() = default;
    Value(const wchar_t *text);
    Value(const std::wstring &text);
    Value(bool value);
    Value(int value);
    Value(long long value);
    Value(double value);
    Value(const Value &other) = default;

    Value &operator=(const Value &other) = default;
    Value &operator=(const wchar_t *text);
    Value &operator=(const std::wstring &text);
    Value &operator=(wchar_t c);
    Value &operator=(bool value);
    Value &operator=(int value);
    Value &operator=(long value);
    Value &operator=(long long value);
    Value &operator=(double value);

    bool isSet() const { return m_set; }
    // The text even when unset; the default is never used for a stored value.
    const wchar_t *toWString(const wchar_t *defaultText = L"") const;
    double toDouble(double defaultValue = 0) const;
    long long toLongLong(long long defaultValue = 0) const;
    int toInt(int defaultValue = 0) const;
    template <class T>
    T toInt(T defaultValue) const
    {
        return static_cast<T>(toInt(static_cast<int>(defaultValue)));
    }
    // Results of 2^31 and above, the default included, read as 0.
    unsigned toUInt(unsigned defaultValue = 0) const;
    // The default does not stand in for an unset or unreadable value.
    bool toBool(bool defaultValue = false) const;

    operator const wchar_t *() const { return m_text.c_str(); }
    operator const std::wstring &() const { return m_text; }
    // A writable text counts as assigned.
    operator std::wstring &();
    operator double() const { return toDouble(0); }
    operator long long() const { return toLongLong(0); }
    operator int() const { return toInt(0); }
    operator unsigned int() const { return toUInt(0); }
    operator bool() const { return toBool(false); }

    bool operator==(const Value &other) const { return m_text == other.m_text; }
    bool operator!=(const Value &other) const { return m_text != other.m_text; }

private:
    std::wstring m_text;
    bool m_set = false;
};

// Names compare character code by character code.
struct SettingNameLess {
    bool operator()(const std::wstring &a, const std::wstring &b) const;
};

class Settings
{
public:
    typedef std::map<std::wstring, Value, SettingNameLess> Map;
    typedef Map::const_iterator const_iterator;

    // An absent name gives one shared value that stays unset and empty.
    const Value &value(const std::wstring &name) const;
    bool exists(const std::wstring &name) const;
    Value &operator[](const std::wstring &name);
    Settings &set(const std::wstring &name, const wchar_t *text);
    Settings &set(const std::wstring &name, const std::wstring &text);
    Settings &set(const std::wstring &name, bool value);
    Settings &set(const std::wstring &name, int value);
    Settings &set(const std::wstring &name, double value);
    Settings &set(const std::wstring &name, const Value &value);
    void erase(const std::wstring &name);
    Settings &remove(const std::wstring &name);
    void clear();
    void swap(Settings &other);
    const_iterator begin() const { return m_values.begin(); }
    const_iterator end() const { return m_values.end(); }
    size_t size() const { return m_values.size(); }

    // "name:text;" per entry, in name order.
    std::wstring toMapping() const;
    static Settings fromMapping(const std::wstring &mapping);
    // <settings version="n"><value name="...">text</value>...</settings>
    bool saveTo(std::wstring &out, int version) const;
    bool loadFrom(const std::wstring &xml, int *version = nullptr);

private:
    Map m_values;
};

// The property table of the driver object, indexed by property id.
class Properties
{
public:
    Properties() = default;
    explicit Properties(unsigned count);
    // Grows the table when the id lies beyond its end.
    Value &operator()(unsigned id);
    Value &operator[](unsigned id);
    size_t size() const { return m_values.size(); }

private:
    std::vector<Value> m_values;
};

extern const int com_port_speed_array[11];

void addMappingPair(std::wstring &mapping, const std::wstring &value, const std::wstring &label);
void addSerialSpeedPairs(std::wstring &mapping, int speed);
bool addPlatformSerialSpeedPairs(std::wstring &mapping);

namespace Nox {
namespace Utils {
// Secrets are written as asterisks, outside text with its control characters escaped.
void printSettings(int level, const std::wstring &title, const Settings &settings);
} // namespace Utils
} // namespace Nox
