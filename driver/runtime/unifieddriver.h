#pragma once

#include <wchar.h>

namespace Nox {
namespace UnifiedDriver {

// What the outside settings dialog library calls on a driver object: name-
// addressed getters, setters and methods, the pages it shows and a test of the
// device. The library calls these by slot; no destructor, it never deletes one.
class AbstractUnifiedDriver
{
public:
    virtual void *get_BaseDriver() = 0;
    // Text getters return the size the whole text needs, terminator included.
    virtual int get_StatusDescription(wchar_t *buffer, int size) = 0;
    virtual int get_InfoLine(wchar_t *buffer, int size) = 0;
    // Unknown names answer -12 and leave the driver's result as it was.
    virtual int ExecuteMethod(const wchar_t *name) = 0;
    virtual int ExecuteGetter(const wchar_t *name, int *value) = 0;
    virtual int ExecuteGetter(const wchar_t *name, double *value) = 0;
    virtual int ExecuteGetter(const wchar_t *name, wchar_t *buffer, int size) = 0;
    virtual int ExecuteSetter(const wchar_t *name, int value) = 0;
    virtual int ExecuteSetter(const wchar_t *name, double value) = 0;
    virtual int ExecuteSetter(const wchar_t *name, const wchar_t *value) = 0;
    virtual int GetFormData(const wchar_t *page, wchar_t *buffer, int size) = 0;
    virtual int DoTest() = 0;

protected:
    ~AbstractUnifiedDriver() = default;
};

}  // namespace UnifiedDriver
}  // namespace Nox
