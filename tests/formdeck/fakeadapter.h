#pragma once

// An adapter over a driver of the test's (none by default): it hands out the
// pages it is given and answers every named operation with -12.
#include "ulvarbase.h"
#include "unifieddriver.h"

#include <functional>
#include <map>
#include <string>

class FakeAdapter : public Nox::UnifiedDriver::AbstractUnifiedDriver
{
public:
    // A page by name ("" for the settings page).
    std::map<std::wstring, std::string> pages;
    Nox::IUlvarBase *base = nullptr;
    // The connection test's answer; 0 without one.
    std::function<int()> answer;
    int tests = 0;

    void *get_BaseDriver() override { return base; }
    int get_StatusDescription(wchar_t *buffer, int size) override { return copy(L"[0] fake", buffer, size); }
    int get_InfoLine(wchar_t *buffer, int size) override { return copy(L"fake register", buffer, size); }
    int ExecuteMethod(const wchar_t *) override { return NotSupported; }
    int ExecuteGetter(const wchar_t *, int *) override { return NotSupported; }
    int ExecuteGetter(const wchar_t *, double *) override { return NotSupported; }
    int ExecuteGetter(const wchar_t *, wchar_t *, int) override { return NotSupported; }
    int ExecuteSetter(const wchar_t *, int) override { return NotSupported; }
    int ExecuteSetter(const wchar_t *, double) override { return NotSupported; }
    int ExecuteSetter(const wchar_t *, const wchar_t *) override { return NotSupported; }
    int GetFormData(const wchar_t *page, wchar_t *buffer, int size) override;
    int DoTest() override
    {
        ++tests;
        return answer ? answer() : 0;
    }

    static constexpr int NotSupported = -12;

private:
    static int copy(const std::wstring &text, wchar_t *buffer, int size);
};
