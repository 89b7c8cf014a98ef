#pragma once
// The accessor frame's helpers within reach of a test, and the failures its
// catch ladder stores.

#include "noxerror.h"
#include "objecttest.h"
#include "regnframe.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

class Probe : public Nox::Regn::Regn
{
public:
    using Nox::Regn::Regn::getDouble;
    using Nox::Regn::Regn::getFlag;
    using Nox::Regn::Regn::getInt;
    using Nox::Regn::Regn::getter;
    using Nox::Regn::Regn::getText;
    using Nox::Regn::Regn::getTextOf;
    using Nox::Regn::Regn::getValue;
    using Nox::Regn::Regn::setDouble;
    using Nox::Regn::Regn::setFlag;
    using Nox::Regn::Regn::setInt;
    using Nox::Regn::Regn::setter;
    using Nox::Regn::Regn::setText;
};

// What the guarded work throws, and what the record, the result and the log
// show for it.
struct Failure {
    const char *what;
    std::function<void()> raise;
    int code;
    int param;
    std::wstring description;
    std::string line;  // after the address; empty: no line
};

inline std::vector<Failure> storedFailures()
{
    return {
        {"plain", [] { throw Nox::Exception(-3803, 0); }, -3803, 0, L"Неверная цена (сумма)",
         ") присвоен код ошибки -3803 (Неверная цена (сумма))"},
        {"bad parameter", [] { throw Nox::Exception(-3803, -14); }, -6, -14, L"Недопустимое значение",
         ") присвоен код ошибки -6.-14 (Недопустимое значение)"},
        {"own text", [] { throw Nox::CustomDescriptionException(-24, L"Своё описание", 0); }, -24, 0,
         L"Своё описание", ") присвоен код ошибки -24 (Своё описание)"},
        {"code 0", [] { throw Nox::Exception(0, 0); }, 0, 0, L"Ошибок нет", ""},
        {"no memory", [] { throw std::bad_alloc(); }, -22, 0, L"Ошибка выделения памяти",
         ") присвоен код ошибки -22 (Ошибка выделения памяти) [bad alloc]"},
    };
}

// The record holds the failure; the lines starting "Объекту" are its own.
inline void expectStored(Nox::Regn::Regn &regn, const Failure &f, const std::vector<std::string> &lines)
{
    const Outcome o = outcomeOf(regn);
    EXPECT_EQ(o.code, f.code) << f.what;
    EXPECT_EQ(o.param, f.param) << f.what;
    EXPECT_EQ(o.description, f.description) << f.what;
    std::vector<std::string> expected;
    if (!f.line.empty())
        expected.push_back("Объекту (" + addressText(&regn) + f.line);
    EXPECT_EQ(lines, expected) << f.what;
}
