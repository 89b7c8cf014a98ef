/*
 * Lets the settings dialog work with a driver object by name. The dialog passes the name of a
 * method or property, a table for that signature turns it into a member pointer, and the call goes
 * to the IRegn it was built with. Form pages come from built-in XML, and the settings page is
 * filtered on each request. ShowProperties drives it all: it disables the device, runs the dialog
 * over an adapter on its own stack, then restores the enabled state.
 */
#include "regndialog.h"

#include "encodings.h"
#include "formdecklib.h"
#include "noxerror.h"
#include "regn.h"
#include "regnframe.h"
#include "regnpages.h"
#include "strutils.h"

#include <tinyxml2.h>

#include <cstring>
#include <cwchar>
#include <vector>

namespace Nox {
namespace Regn {

namespace {

// Handed straight back to the dialog when a name or page is not found; the driver object is not
// called then, so its stored result stays as it was.
const int UnknownName = Result::NotSupported;
// Both sizes count wide characters, not bytes.
const int StatusTextSize = 128;
const int InfoLineSize = 2048;

// The name tables: each name forwards to the driver object's operation of the same role.
template <typename Operation>
struct Entry {
    const wchar_t *name;
    Operation operation;
};

// The table length is deduced from the array, so a new row needs no other change. Names must match
// exactly, case included. A null or unlisted name gives a null member pointer, which the callers
// test before using it.
template <typename Operation, size_t N>
Operation find(const Entry<Operation> (&table)[N], const wchar_t *name)
{
    // wcscmp must not be given a null pointer.
    if (!name)
        return nullptr;
    for (const Entry<Operation> &entry : table)
        if (std::wcscmp(entry.name, name) == 0)
            return entry.operation;
    return nullptr;
}

// There is one table for each signature, so a name such as Mode can stand in both the getters and
// the setters.
const Entry<int (IRegn::*)()> methods[] = {
    {L"SetMode", &IRegn::SetMode},       {L"ResetMode", &IRegn::ResetMode}, {L"GetStatus", &IRegn::GetStatus},
    {L"GetValue", &IRegn::GetValue},     {L"SetValue", &IRegn::SetValue},   {L"GetCaption", &IRegn::GetCaption},
    {L"SetCaption", &IRegn::SetCaption},
};

const Entry<int (IRegn::*)(int *)> intGetters[] = {
    {L"Mode", &IRegn::get_Mode},
    {L"ValuePurpose", &IRegn::get_ValuePurpose},
    {L"CaptionPurpose", &IRegn::get_CaptionPurpose},
    {L"ValueIsSupported", &IRegn::get_ValueIsSupported},
    {L"CaptionIsSupported", &IRegn::get_CaptionIsSupported},
    {L"Model", &IRegn::get_Model},
    {L"SessionOpened", &IRegn::get_SessionOpened},
};

const Entry<int (IRegn::*)(double *)> doubleGetters[] = {{L"Value", &IRegn::get_Value}};

const Entry<int (IRegn::*)(wchar_t *, int)> textGetters[] = {
    {L"Caption", &IRegn::get_Caption},
    {L"CaptionName", &IRegn::get_CaptionName},
    {L"ValueName", &IRegn::get_ValueName},
    {L"ValueMapping", &IRegn::get_ValueMapping},
};

const Entry<int (IRegn::*)(int)> intSetters[] = {
    {L"Mode", &IRegn::put_Mode},
    {L"ValuePurpose", &IRegn::put_ValuePurpose},
    {L"CaptionPurpose", &IRegn::put_CaptionPurpose},
};

const Entry<int (IRegn::*)(double)> doubleSetters[] = {{L"Value", &IRegn::put_Value}};

const Entry<int (IRegn::*)(const wchar_t *)> textSetters[] = {{L"Caption", &IRegn::put_Caption}};

// The parameters of link kinds this platform does not have.
const char *const otherPlatformParameters[] = {"ConnectionType", "AutoEnableBluetooth", "AutoDisableBluetooth"};

// Matches the whole Name attribute, case included. A parameter without a Name is kept.
bool ofOtherPlatform(const tinyxml2::XMLElement *parameter)
{
    const char *name = parameter->Attribute("Name");
    if (!name)
        return false;
    for (const char *other : otherPlatformParameters)
        if (std::strcmp(name, other) == 0)
            return true;
    return false;
}

}  // namespace

UnifiedDriver_Regn::UnifiedDriver_Regn(IRegn *regn) : regn_(regn) {}

// The pointer loses its type as an IRegn pointer, so whoever casts it back must cast to IRegn* and
// not to a derived class.
void *UnifiedDriver_Regn::get_BaseDriver()
{
    return regn_;
}

// Builds "[code] text" and, for BadValue alone, adds the name of the bad parameter in parentheses,
// as in "[-6] text (parameter)".
int UnifiedDriver_Regn::get_StatusDescription(wchar_t *buffer, int size)
{
    int code = 0;
    regn_->get_ResultCode(&code);
    // Zero-filled, so the text is a valid empty string even if the description call writes
    // nothing.
    wchar_t text[StatusTextSize] = {};
    regn_->get_ResultDescription(text, StatusTextSize);
    status_ = L"[" + Utils::String::toWString<int>(code) + L"] " + text;
    if (code == Result::BadValue) {
        wchar_t param[StatusTextSize] = {};
        regn_->get_BadParamDescription(param, StatusTextSize);
        status_ += L" (" + std::wstring(param) + L")";
    }
    return Utils::String::wstringToBuff(status_, buffer, size);
}

int UnifiedDriver_Regn::get_InfoLine(wchar_t *buffer, int size)
{
    return regn_->get_InfoLine(buffer, size);
}

int UnifiedDriver_Regn::ExecuteMethod(const wchar_t *name)
{
    const auto operation = find(methods, name);
    return operation ? (regn_->*operation)() : UnknownName;
}

// The type of the value picks the overload and with it the table: Value asked for as an int is
// unknown, because it is listed among the double getters.
int UnifiedDriver_Regn::ExecuteGetter(const wchar_t *name, int *value)
{
    const auto operation = find(intGetters, name);
    return operation ? (regn_->*operation)(value) : UnknownName;
}

int UnifiedDriver_Regn::ExecuteGetter(const wchar_t *name, double *value)
{
    const auto operation = find(doubleGetters, name);
    return operation ? (regn_->*operation)(value) : UnknownName;
}

int UnifiedDriver_Regn::ExecuteGetter(const wchar_t *name, wchar_t *buffer, int size)
{
    const auto operation = find(textGetters, name);
    return operation ? (regn_->*operation)(buffer, size) : UnknownName;
}

int UnifiedDriver_Regn::ExecuteSetter(const wchar_t *name, int value)
{
    const auto operation = find(intSetters, name);
    return operation ? (regn_->*operation)(value) : UnknownName;
}

int UnifiedDriver_Regn::ExecuteSetter(const wchar_t *name, double value)
{
    const auto operation = find(doubleSetters, name);
    return operation ? (regn_->*operation)(value) : UnknownName;
}

int UnifiedDriver_Regn::ExecuteSetter(const wchar_t *name, const wchar_t *value)
{
    const auto operation = find(textSetters, name);
    return operation ? (regn_->*operation)(value) : UnknownName;
}

// Parses the built-in page afresh on each call and leaves that text unchanged. If it does not
// parse, the page is returned unfiltered.
std::string UnifiedDriver_Regn::filteredSettingsPage()
{
    tinyxml2::XMLDocument document;
    if (document.Parse(Pages::settings) != tinyxml2::XML_SUCCESS)
        return Pages::settings;
    tinyxml2::XMLElement *root = document.RootElement();
    for (tinyxml2::XMLElement *form = root->FirstChildElement("Form"); form;
         form = form->NextSiblingElement("Form"))
        for (tinyxml2::XMLElement *group = form->FirstChildElement("Group"); group;
             group = group->NextSiblingElement("Group")) {
            tinyxml2::XMLElement *parameter = group->FirstChildElement("Parameter");
            while (parameter) {
                // The next sibling is taken before the deletion, since DeleteChild frees the node
                // that holds the link to it.
                tinyxml2::XMLElement *next = parameter->NextSiblingElement("Parameter");
                if (ofOtherPlatform(parameter))
                    group->DeleteChild(parameter);
                parameter = next;
            }
        }
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // The characters belong to the printer, which dies on return; the std::string result copies
    // them first.
    return printer.CStr();
}

int UnifiedDriver_Regn::GetFormData(const wchar_t *page, wchar_t *buffer, int size)
{
    const char *text = nullptr;
    // A null or empty page name means the settings page.
    if (!page || !*page || std::wcscmp(page, L"Settings") == 0) {
        // Kept in a member because text points into the string after this branch has ended; a
        // local here would leave it dangling.
        settingsPage_ = filteredSettingsPage();
        text = settingsPage_.c_str();
    } else if (std::wcscmp(page, L"ECRParams") == 0) {
        text = Pages::registerParameters;
    } else if (std::wcscmp(page, L"SearchPage") == 0) {
        text = Pages::search;
    } else if (std::wcscmp(page, L"ServicePage") == 0) {
        text = Pages::service;
    } else {
        return UnknownName;
    }
    return Utils::String::wstringToBuff(Utils::Encodings::utf8_to_wstr(text), buffer, size);
}

// Enables (the register answers), reads its description line and leaves the
// device as it found it.
int UnifiedDriver_Regn::DoTest()
{
    int enabled = 0;
    regn_->get_DeviceEnabled(&enabled);
    if (!enabled)
        regn_->put_DeviceEnabled(1);
    int code = 0;
    regn_->get_ResultCode(&code);
    if (code != 0)
        return code;
    // The line itself is thrown away: it is asked for because get_InfoLine queries the device's
    // status and leaves the outcome in the result code.
    std::vector<wchar_t> line(InfoLineSize, L'\0');
    regn_->get_InfoLine(line.data(), InfoLineSize);
    regn_->get_ResultCode(&code);
    if (code == 0 && !enabled)
        regn_->put_DeviceEnabled(0);
    return code;
}

// The loader is a function static, so one library instance serves all driver objects of the
// process. It is created on the first call, while load runs on each call with this object's
// current SearchDir.
FormdeckLib &Regn::gui()
{
    static Utils::DynamicLibraryLoader<FormdeckLib> loader;
    FormdeckLib &lib = loader.getLib();
    lib.load(settings_.value(L"SearchDir").toWString());
    return lib;
}

// The dialog works on a disabled device; the device is left as it was on
// every path, a failed load included. The settings the dialog applies mark
// the object configured through the settings operations, so a cancelled
// dialog leaves that as it was.
int Regn::ShowProperties()
{
    // Stays held while the dialog is open. Calls the adapter makes on this thread enter the object
    // again under the same admission; operations tried from another thread are refused meanwhile.
    const Admission admission(*this);
    if (!admission)
        return refuse("ShowProperties");
    logEntry("ShowProperties");
    resetResult();
    // Has to be read before enable(0) below, which would hide the state to return to.
    const bool wasEnabled = isEnable();
    int shown = -1;
    UnifiedDriver_Regn adapter(this);
    int result = guarded([&] {
        enable(0);
        shown = gui().showProperties(nullptr, &adapter);
        return 0;
    });
    // The second test covers a dialog that has already enabled the device again; it is not enabled
    // twice.
    if (wasEnabled && !isEnable()) {
        // Copied because enabling the device may overwrite error_ and lose the reason the dialog
        // failed.
        const RegnError failure = error_;
        const int restored = guarded([&] {
            enable(1);
            return 0;
        });
        // An earlier failure wins over one from enabling the device again, so the caller reads the
        // first cause.
        if (failure.code() != 0)
            error_.init(failure);
        // The device could not be brought back, so the call fails even if the dialog itself ended
        // well.
        if (restored != 0)
            result = restored;
    }
    // The dialog's own answer is returned only when nothing failed, before or after it.
    return result == 0 ? shown : result;
}

}  // namespace Regn
}  // namespace Nox
