// The settings dialog's pages: each a well-formed UTF-8 document of the dialog
// vocabulary, and the register parameters page with its sections as listed.
#include "regnpages.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace Pages = Nox::Regn::Pages;
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

// Parses the dialog page texts with tinyxml2 and checks their structure and the names they refer
// to. The first test takes the pages through the same steps: encoding, XML declaration, parse,
// top-level order, then the action names used by lists and side controls. The other two tests
// parse one page again and pin its contents, so a parameter added, dropped or moved there has to
// be matched here. The helpers turn tinyxml2's pointer chains and null results into vectors and
// strings; a null parent gives an empty vector, so a missing branch shows up as a failed
// comparison.
std::vector<const XMLElement *> children(const XMLElement *parent, const char *name = nullptr)
{
    std::vector<const XMLElement *> out;
    for (const XMLElement *e = parent ? parent->FirstChildElement(name) : nullptr; e; e = e->NextSiblingElement(name))
        out.push_back(e);
    return out;
}

// A missing attribute and an empty one both come back as "", so callers that must tell them apart
// ask Attribute() directly.
std::string attribute(const XMLElement *e, const char *name)
{
    const char *value = e->Attribute(name);
    return value ? value : "";
}

// Valid UTF-8 throughout: a lead byte followed by the continuation bytes it announces.
bool validUtf8(const char *text)
{
    for (auto *p = reinterpret_cast<const unsigned char *>(text); *p;) {
        // The top bits of the lead byte tell how many bytes follow. 0xD0 shifted right by 5 is 6,
        // so one follows; 0xE2 shifted by 4 is 0xE, so two follow. A stray continuation byte such
        // as 0x80 matches no pattern and gives -1.
        const int more = *p < 0x80 ? 0 : (*p >> 5) == 0x6 ? 1 : (*p >> 4) == 0xE ? 2 : (*p >> 3) == 0x1E ? 3 : -1;
        if (more < 0)
            return false;
        ++p;
        // A text cut off inside a character ends here: the closing zero is not of the form
        // 10xxxxxx, so the loop returns before it steps past the end.
        for (int i = 0; i < more; ++i, ++p)
            if ((*p >> 6) != 0x2)
                return false;
    }
    return true;
}

}  // namespace

TEST(DialogPages, EachIsAWellFormedDocumentOfTheDialog)
{
    const struct {
        const char *name;
        const char *text;
        const char *caption;
    } pages[] = {
        {"settings", Pages::settings, "Свойства"},
        {"register parameters", Pages::registerParameters, "Параметры ККТ"},
        {"search", Pages::search, "Поиск"},
        {"service", Pages::service, "Сервис"},
    };
    for (const auto &page : pages) {
        SCOPED_TRACE(page.name);
        EXPECT_TRUE(validUtf8(page.text));
        // The declaration is 38 characters long, so this compares all of it and leaves no room for
        // a byte order mark or a space in front.
        EXPECT_EQ(std::strncmp(page.text, R"(<?xml version="1.0" encoding="UTF-8"?>)", 38), 0);
        XMLDocument doc;
        ASSERT_EQ(doc.Parse(page.text), tinyxml2::XML_SUCCESS) << doc.ErrorStr();
        const XMLElement *root = doc.RootElement();
        ASSERT_NE(root, nullptr);
        EXPECT_STREQ(root->Name(), "ULVAR_GUI");
        EXPECT_EQ(attribute(root, "version"), "1.0");
        std::vector<std::string> order;
        for (const XMLElement *e : children(root))
            order.push_back(e->Name());
        EXPECT_EQ(order, (std::vector<std::string>{"Form", "SideControls", "Actions"}));
        EXPECT_EQ(attribute(root->FirstChildElement("Form"), "Caption"), page.caption);

        // Every name a list, a click or a change runs is an action or a list of the page.
        std::map<std::string, bool> known;
        // All names are gathered before any reference is looked up, so a list may run an action or
        // another list declared further down.
        const XMLElement *actions = root->FirstChildElement("Actions");
        for (const XMLElement *e : children(actions))
            known[attribute(e, "Name")] = true;
        for (const XMLElement *list : children(actions, "List")) {
            const std::string steps = list->GetText() ? list->GetText() : "";
            size_t at = 0;
            while (at < steps.size()) {
                // For the last step find() gives npos, which min() cuts to the text's length. With
                // "a b" the ends are 1 and 3, and at becomes 2 and then 4, which stops the loop.
                const size_t end = std::min(steps.find(' ', at), steps.size());
                // Looking up an unknown name adds it to the map as false, so a later reference to
                // the same name fails too.
                EXPECT_TRUE(known[steps.substr(at, end - at)]) << steps.substr(at, end - at);
                at = end + 1;
            }
            for (const char *reference : {"Condition", "OnFail", "OnComplete"}) {
                if (list->Attribute(reference)) {
                    EXPECT_TRUE(known[attribute(list, reference)]) << attribute(list, reference);
                }
            }
        }
        for (const XMLElement *control : children(root->FirstChildElement("SideControls"))) {
            if (control->Attribute("OnClick")) {
                EXPECT_TRUE(known[attribute(control, "OnClick")]) << attribute(control, "OnClick");
            }
        }
    }
}

TEST(DialogPages, RegisterParametersInTheirSections)
{
    XMLDocument doc;
    ASSERT_EQ(doc.Parse(Pages::registerParameters), tinyxml2::XML_SUCCESS);
    const XMLElement *params = doc.RootElement()->FirstChildElement("Form")->FirstChildElement("ECRParams");
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(attribute(params, "Name"), "ECRParams");
    const std::vector<const XMLElement *> sections = children(params, "ECRParamsSection");
    // One count per section in page order. A parameter added to a section changes its entry here
    // and the total of 465 below.
    const int counts[] = {42, 19, 28, 32, 90, 32, 38, 46, 28, 24, 18, 12, 10, 5, 7, 5, 5, 9, 5, 7, 3};
    ASSERT_EQ(sections.size(), std::size(counts));
    int total = 0;
    for (size_t i = 0; i < sections.size(); ++i) {
        const std::string caption = attribute(sections[i], "Caption");
        SCOPED_TRACE(caption);
        // Captions start with the section's number counted from 1, followed by a space, so the
        // section at index 9 must begin with "10".
        EXPECT_EQ(caption.substr(0, caption.find(' ')), std::to_string(i + 1));
        const std::vector<const XMLElement *> parameters = children(sections[i]);
        EXPECT_EQ(parameters.size(), size_t(counts[i]));
        for (const XMLElement *p : parameters) {
            EXPECT_STREQ(p->Name(), "Parameter");
            EXPECT_FALSE(attribute(p, "Type").empty());
        }
        total += int(parameters.size());
    }
    EXPECT_EQ(total, 465);

    // 298 is a value in section 10 and a caption there too.
    std::vector<std::string> kinds;
    // Index 9 is the section numbered 10. The kinds are collected in document order, so swapping
    // the two rows named 298 fails the comparison.
    for (const XMLElement *p : children(sections[9]))
        if (attribute(p, "Name") == "298")
            kinds.push_back(attribute(p, "Type"));
    EXPECT_EQ(kinds, (std::vector<std::string>{"Bool", "Time"}));
    // Attributes beyond the name and the type survive as written.
    const XMLElement *first = children(sections[0]).front();
    EXPECT_EQ(attribute(first, "Name"), "0");
    EXPECT_EQ(attribute(first, "Min"), "1");
    EXPECT_EQ(attribute(first, "Max"), "255");
    EXPECT_EQ(attribute(children(sections[18])[1], "InputMask"), "000000000000;_");
}

TEST(DialogPages, SettingsPageNamesDeviceSettings)
{
    XMLDocument doc;
    ASSERT_EQ(doc.Parse(Pages::settings), tinyxml2::XML_SUCCESS);
    std::vector<std::string> names;
    for (const XMLElement *group : children(doc.RootElement()->FirstChildElement("Form"), "Group"))
        for (const XMLElement *p : children(group, "Parameter"))
            names.push_back(attribute(p, "Name"));
    // The names run on across the groups in document order, so moving a parameter to another place
    // fails here even if the set stays the same.
    EXPECT_EQ(names, (std::vector<std::string>{"Model", "Protocol", "AccessPassword", "UserPassword",
                                               "AutoEnableBluetooth", "AutoDisableBluetooth", "ConnectionType",
                                               "Port", "BaudRate", "Bits", "Parity", "StopBits", "TTYSuffix",
                                               "IPAddress", "IPPort", "MACAddress", "OfdPort", "UseJournal"}));
}
