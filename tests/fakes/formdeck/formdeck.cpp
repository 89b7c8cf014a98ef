// A stand-in for the outside settings dialog library: instead of a dialog it
// runs the adapter calls of a script file and records what each returned.
//
// FORMDECK_SCRIPT names the script, one call per line:
//   base | status | info | test | method NAME | form PAGE ("-" for none)
//   get-int NAME | get-double NAME | get-text NAME
//   set-int NAME N | set-double NAME X | set-text NAME TEXT (the rest of the line)
//   return N            the value the entry point returns (0 without one)
// FORMDECK_RESULTS names the file where each call's line is appended with
// " -> " and its result (and the text a getter gave).
#include "unifieddriver.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef FORMDECK_WITHOUT_ENTRY_POINT
namespace {

using Driver = Nox::UnifiedDriver::AbstractUnifiedDriver;

// UTF-8 both ways, whatever the process's locale.
std::wstring widen(const std::string &utf8)
{
    std::wstring out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = (unsigned char)utf8[i];
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        wchar_t w = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= extra && i + size_t(k) < utf8.size(); ++k)
            w = (w << 6) | ((unsigned char)utf8[i + size_t(k)] & 0x3F);
        out += w;
        i += size_t(extra) + 1;
    }
    return out;
}

std::string narrow(const std::wstring &text)
{
    std::string out;
    for (wchar_t w : text) {
        const unsigned c = unsigned(w);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string text(const std::vector<wchar_t> &buffer)
{
    return narrow(std::wstring(buffer.data()));
}

// Runs one call; returns what the result file records after " -> ".
std::string run(Driver *driver, const std::string &line, int &returned)
{
    std::istringstream in(line);
    std::string verb, name;
    in >> verb >> name;
    std::string rest;
    std::getline(in, rest);
    if (!rest.empty() && rest[0] == ' ')
        rest.erase(0, 1);
    const std::wstring wname = widen(name);
    std::vector<wchar_t> buffer(4096, L'\0');
    const int size = int(buffer.size());
    if (verb == "return") {
        returned = std::atoi(name.c_str());
        return name;
    }
    if (verb == "base")
        return driver->get_BaseDriver() ? "object" : "null";
    if (verb == "status") {
        const int r = driver->get_StatusDescription(buffer.data(), size);
        return std::to_string(r) + " " + text(buffer);
    }
    if (verb == "info") {
        const int r = driver->get_InfoLine(buffer.data(), size);
        return std::to_string(r) + " " + text(buffer);
    }
    if (verb == "test")
        return std::to_string(driver->DoTest());
    if (verb == "method")
        return std::to_string(driver->ExecuteMethod(wname.c_str()));
    if (verb == "form") {
        const int r = driver->GetFormData(name == "-" ? nullptr : wname.c_str(), buffer.data(), size);
        return std::to_string(r) + " " + text(buffer);
    }
    if (verb == "get-int") {
        int value = 0;
        const int r = driver->ExecuteGetter(wname.c_str(), &value);
        return std::to_string(r) + " " + std::to_string(value);
    }
    if (verb == "get-double") {
        double value = 0;
        const int r = driver->ExecuteGetter(wname.c_str(), &value);
        return std::to_string(r) + " " + std::to_string(value);
    }
    if (verb == "get-text") {
        const int r = driver->ExecuteGetter(wname.c_str(), buffer.data(), size);
        return std::to_string(r) + " " + text(buffer);
    }
    if (verb == "set-int")
        return std::to_string(driver->ExecuteSetter(wname.c_str(), std::atoi(rest.c_str())));
    if (verb == "set-double")
        return std::to_string(driver->ExecuteSetter(wname.c_str(), std::atof(rest.c_str())));
    if (verb == "set-text")
        return std::to_string(driver->ExecuteSetter(wname.c_str(), widen(rest).c_str()));
    return "unknown call";
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int ShowUDrvProperties(const wchar_t *, Driver *driver)
{
    const char *scriptPath = std::getenv("FORMDECK_SCRIPT");
    const char *resultsPath = std::getenv("FORMDECK_RESULTS");
    int returned = 0;
    if (!scriptPath || !driver)
        return returned;
    std::ifstream script(scriptPath);
    std::ofstream results;
    if (resultsPath)
        results.open(resultsPath, std::ios::app);
    std::string line;
    while (std::getline(script, line)) {
        if (line.empty())
            continue;
        const std::string outcome = run(driver, line, returned);
        if (results)
            results << line << " -> " << outcome << "\n";
    }
    return returned;
}
#else
extern "C" __attribute__((visibility("default"))) int formdeckWithoutEntryPoint()
{
    return 0;
}
#endif
