/*
 * Turns the data file that lists the C functions into a table, pairing each name with its calling
 * form and the driver operation it should reach. The first call of cFunctions loads it, and later
 * calls share the same vector. If loading throws, the static stays uninitialised and the next call
 * tries again.
 */
#include "cfunctionstable.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

std::string operationOf(const std::string &name)
{
    if (name == "ReadFile_")
        return "ReadFile";
    // Cuts the value type off the name: "put_DeviceSingleSettingAsDouble" gives
    // "put_DeviceSingleSetting".
    if (name.find("DeviceSingleSettingAs") != std::string::npos)
        return name.substr(0, name.find("As"));
    if (name == "put_ScannerEventHandlerFunc")
        return "put_ScannerEventHandler";
    return name;
}

std::vector<CFunction> load()
{
    std::ifstream in(CFUNCTIONS_FILE);
    if (!in)
        throw std::runtime_error("cannot read " CFUNCTIONS_FILE);
    std::vector<CFunction> functions;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string kind, name;
        fields >> kind >> name;
        const int k = cclient_kind(kind.c_str());
        // An unknown kind stops the load, so a misspelt line cannot silently leave a function
        // untested.
        if (k < 0 || name.empty())
            throw std::runtime_error("bad line in " CFUNCTIONS_FILE ": " + line);
        functions.push_back({name, CClientKind(k), operationOf(name)});
    }
    return functions;
}

}  // namespace

const std::vector<CFunction> &cFunctions()
{
    static const std::vector<CFunction> functions = load();
    return functions;
}
