#pragma once

// The recording core behind the generated driver double; one per library.

#include "fakeregncontrol.h"
#include "iregn.h"

#include <initializer_list>
#include <string>
#include <vector>

// Base of the generated double: knows the library that made it.
class FakeRegnObject : public Nox::Regn::IRegn
{
public:
    FakeRegnObject();
    ~FakeRegnObject() override;

    const char *const library;
};

std::wstring arg(int value);
std::wstring arg(double value);
std::wstring arg(const wchar_t *text);
std::wstring arg(wchar_t *buffer);
std::wstring arg(const void *pointer);

const void *releaseFunction();
Nox::Regn::IRegn *makeFakeRegn();

// What a test scripted for one operation.
struct FakeRegnScript
{
    bool hasResult = false;
    int result = 0;
    bool hasText = false;
    std::wstring text;
    std::vector<double> numbers;
    void *pointer = nullptr;
};

// One call of one operation: logged (and blocked, when scripted so) on
// construction; writes the scripted outputs.
class Invocation
{
public:
    Invocation(const FakeRegnObject *object, const char *op, int slot,
               std::initializer_list<std::wstring> args);

    void setKey(const wchar_t *name);
    void store(const wchar_t *name, const std::wstring &value);
    // The settings text an object was given, which its get_DeviceSettings
    // answers unless a text is scripted.
    void storeDeviceSettings(const wchar_t *settings);
    void out(int *value);
    void out(double *value);
    void out(void **value);
    int text(wchar_t *buffer, int size);
    int result() const;

private:
    bool writes() const { return result() >= 0; }
    double nextNumber();

    const FakeRegnObject *object_;
    std::string op_;
    FakeRegnScript script_;
    std::wstring key_;
    bool hasKey_ = false;
    size_t nextOutput_ = 0;
};
