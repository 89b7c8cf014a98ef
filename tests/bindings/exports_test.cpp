// libregn.so exports its interface and nothing else: the entry points, the C
// functions of the C layer's list and the Java natives of the binding's list.
// An internal C++ name left exported could bind to a host program's own, or to
// another library's loaded into the same process.
#include "exportednames.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace {

// The second word of every line that is not a comment: "kind name".
std::set<std::string> namesOf(const std::string &listFile)
{
    std::set<std::string> names;
    for (const std::string &line : splitLines(readFile(listFile))) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string kind;
        std::string name;
        if (words >> kind >> name)
            names.insert(name);
    }
    return names;
}

// A native method's symbol: the class's prefix, '_' in the method's name written "_1".
std::string javaNative(const std::string &method)
{
    std::string symbol = "Java_com_ovra_drivers_regn_IRegnNative_";
    for (char c : method)
        symbol += c == '_' ? std::string("_1") : std::string(1, c);
    return symbol;
}

std::string listed(const std::set<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += "  " + name + "\n";
    return text;
}

}  // namespace

TEST(DriverLibraryExports, AreTheInterfaceAndNothingElse)
{
    std::set<std::string> expected = {"CreateRegnInterface", "ReleaseRegnInterface", "ReleaseBaseInterface",
                                      "JNI_OnLoad"};
    const std::set<std::string> cFunctions = namesOf(CFUNCTIONS_FILE);
    const std::set<std::string> natives = namesOf(JAVA_NATIVES_FILE);
    ASSERT_GT(cFunctions.size(), 500u) << CFUNCTIONS_FILE;
    ASSERT_GT(natives.size(), 500u) << JAVA_NATIVES_FILE;
    expected.insert(cFunctions.begin(), cFunctions.end());
    for (const std::string &method : natives)
        expected.insert(javaNative(method));

    std::string error;
    const std::set<std::string> exported = exportedNames(REGN_LIBRARY, &error);
    ASSERT_TRUE(error.empty()) << error;

    std::set<std::string> extra;
    std::set<std::string> missing;
    for (const std::string &name : exported)
        if (!expected.count(name))
            extra.insert(name);
    for (const std::string &name : expected)
        if (!exported.count(name))
            missing.insert(name);
    EXPECT_TRUE(extra.empty()) << extra.size() << " names exported beyond the interface:\n" << listed(extra);
    EXPECT_TRUE(missing.empty()) << missing.size() << " names of the interface not exported:\n" << listed(missing);
}
