/*
 * Checks how failures are raised, described and stored. raiseError turns a code, a parameter and
 * an optional text into an exception, and an error record takes its values from such an exception,
 * from another record or from plain numbers. The wording for a code depends on the type of the
 * record, unless a text of its own came with the failure. The tests follow a failure along this
 * path and check that code, parameter and wording survive each step.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "noxerror.h"

using Nox::CustomDescriptionException;
using Nox::Error;
using Nox::Exception;
using Nox::RegnError;

namespace {

// Runs raiseError and hands back what it threw.
template <class E>
E caught(int code, int param, const std::wstring &text)
{
    // E must come before the catch-all, or no exception would reach it. After a failure the
    // function still returns an E with code 0, so the caller's comparisons run on and fail as
    // well, without a crash.
    try {
        Nox::raiseError(code, param, text);
    } catch (const E &e) {
        return e;
    } catch (...) {
        ADD_FAILURE() << "unexpected exception type";
    }
    ADD_FAILURE() << "nothing thrown";
    return E(0, 0);
}

} // namespace

// Code 0 means success and wins over the other arguments: neither a bad parameter nor a text makes
// it throw.
TEST(RaiseError, CodeZeroDoesNothing)
{
    EXPECT_NO_THROW(Nox::raiseError(0, -5, L"abc"));
    EXPECT_NO_THROW(Nox::raiseError(0, 0, L""));
}

TEST(RaiseError, ThrowsCodeAndParameter)
{
    const struct {
        int code, param, thrownCode;
    } cases[] = {
        {-3807, 0, -3807},
        {-6, -118, -6},
        {-11, -5, -6}, // a bad parameter always means "invalid value"
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        Exception e = caught<Exception>(c.code, c.param, L"");
        EXPECT_EQ(e.code(), c.thrownCode);
        EXPECT_EQ(e.param(), c.param);
        // The exception holds only what was passed to raiseError. The wording for a code is looked
        // up later, by the record that takes the exception over.
        EXPECT_EQ(e.codeDescription(), L"");
        EXPECT_EQ(e.paramDescription(), L"");
        EXPECT_EQ(std::string(e.what()), "Ulvar Error (" + std::to_string(c.thrownCode) + ")");
    }
}

TEST(RaiseError, TextMakesCustomDescription)
{
    // Only the derived type is caught, so a plain Exception would leave the test body and fail it.
    try {
        Nox::raiseError(-13, 0, L"abc");
        FAIL() << "nothing thrown";
    } catch (const CustomDescriptionException &e) {
        EXPECT_EQ(e.code(), -13);
        EXPECT_STREQ(e.what(), "Ulvar Error (-13 - abc)");
        // The record takes over the text as its description, in place of the wording its family
        // has for the code.
        RegnError record;
        record.init(e);
        EXPECT_EQ(record.code(), -13);
        EXPECT_EQ(record.codeDescription(), L"abc");
    }
    // The text travels as UTF-8 in what().
    CustomDescriptionException e(-13, L"нет", 0);
    EXPECT_STREQ(e.what(), "Ulvar Error (-13 - \xD0\xBD\xD0\xB5\xD1\x82)");
}

TEST(ErrorRecord, DescriptionsByFamily)
{
    const wchar_t *na = L"Описание ошибки недоступно";
    Nox::PayCardError payCard;
    Nox::QuilletError quillet;
    Nox::ScaleError scale;
    Nox::ScaleLPError scaleLP;
    RegnError regn;
    Error plain;
    // The records are used through pointers to the base class, so the right family must be found
    // from the object itself. They are also reused from row to row, so each init must replace what
    // the row before left. Code -3807 shows the split: RegnError knows it, while ScaleLPError and
    // the plain Error fall back to the "not available" text.
    const struct {
        Error *record;
        int code;
        const wchar_t *text;
    } cases[] = {
        {&regn, -3807, L"Нет бумаги"},
        {&regn, -20, L"Нет ответа от устройства"},
        {&regn, -150, na},
        {&regn, -3849, na},
        {&regn, -6001, na}, // another family's code
        {&regn, -4102, L"Ошибка GSM-модуля"},
        {&regn, -4104, L"Ошибка GSM-модуля"},
        {&regn, -3930, L"Переполнение буфера чека"},
        {&regn, -3957, L"Переполнение буфера чека"},
        {&regn, 0, L"Ошибок нет"},
        {&regn, 5, na},
        {&payCard, -20, L"Нет ответа от устройства"},
        {&payCard, -12302, L"В EFTPOS устройстве закончилась бумага"},
        {&quillet, -6001, L"Нет бумаги"},
        {&quillet, -6014, na},
        {&scale, -2706, na},
        {&scale, -2816, L"Нет ответа от АЦП"},
        {&scaleLP, -2001, L"Неверный PLU"},
        {&scaleLP, -3807, na},
        {&plain, -199, L"Неопознанная ошибка"},
        {&plain, -13, na},
        {&plain, -3807, na},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        c.record->init(c.code, 0, L"");
        EXPECT_EQ(c.record->codeDescription(), c.text);
    }
}

TEST(ErrorRecord, ParameterTexts)
{
    RegnError regn;
    const struct {
        int param;
        const wchar_t *text;
    } cases[] = {
        {0, L"Ошибок в параметрах нет"},
        {-5, L"Ошибка в свойстве Price"},
        {-18, L"Ошибка в свойстве произведении Price*Quantity"},
        {-19, L"Ошибка в свойстве Password"},
        {-200, L"Ошибка в свойстве строке настроек"},
        {-91, L"Описание ошибки недоступно"},
        {-300, L"Описание ошибки недоступно"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.param);
        regn.init(-6, c.param, L"own text is not consulted");
        EXPECT_EQ(regn.paramDescription(), c.text);
    }
    // A plain Error has no parameter texts at all, so it gives the fallback where RegnError would
    // say that the parameters are free of errors.
    Error plain;
    EXPECT_EQ(plain.paramDescription(), L"Описание ошибки недоступно");
}

TEST(ErrorRecord, InitKeepsValuesAndResetClears)
{
    RegnError record;
    EXPECT_EQ(record.code(), 0);
    record.init(-11, -5, L""); // no -6 rule for records
    EXPECT_EQ(record.code(), -11);
    EXPECT_EQ(record.param(), -5);
    // A text passed to init goes before the family's wording, which would be "Нет бумаги" for this
    // code. The reset below must drop it again, or it would describe code 0.
    record.init(-3807, 0, L"own");
    EXPECT_EQ(record.codeDescription(), L"own");
    record.reset();
    EXPECT_EQ(record.code(), 0);
    EXPECT_EQ(record.param(), 0);
    EXPECT_EQ(record.codeDescription(), L"Ошибок нет");

    record.init(Exception(-3807, 0));
    EXPECT_EQ(record.codeDescription(), L"Нет бумаги");
}

TEST(ErrorRecord, SaveAndRestoreKeepsTheFamilyWording)
{
    RegnError record;
    record.init(-3807, -2, L"");
    // A plain Error has no wording for -3807, so the text checked below can only have come over
    // from the record.
    Error saved;
    saved.init(record);
    EXPECT_EQ(saved.code(), -3807);
    EXPECT_EQ(saved.param(), -2);
    EXPECT_EQ(saved.codeDescription(), L"Нет бумаги");

    // Cleared first, so that the values checked afterwards must come from the saved copy.
    record.reset();
    record.init(saved);
    EXPECT_EQ(record.code(), -3807);
    EXPECT_EQ(record.param(), -2);
    EXPECT_EQ(record.codeDescription(), L"Нет бумаги");
    EXPECT_EQ(record.paramDescription(), L"Ошибка в свойстве ValuePurpose");
}

TEST(ErrorRecord, ExceptionCopyCarriesTheFailure)
{
    // Starts with code 0, which raiseError never throws, so the checks below pass only if the
    // assignment took place. The copy must own its what() text, as the caught object is gone by
    // then.
    Exception kept(0, 0);
    try {
        Nox::raiseError(-21, 0, L"");
    } catch (const Exception &e) {
        kept = e;
    }
    EXPECT_EQ(kept.code(), -21);
    EXPECT_STREQ(kept.what(), "Ulvar Error (-21)");
}

TEST(SystemErrors, MapToResultCodes)
{
    // Several file and network errors share -3 and a refused access has -14. A value without a
    // mapping, such as EIO, is handed back unchanged and so stays positive.
    const struct {
        int errnoValue, code;
    } cases[] = {{ENOENT, -3}, {EBUSY, -3}, {EISDIR, -3}, {EHOSTUNREACH, -3}, {EACCES, -14}, {EIO, EIO}};
    for (const auto &c : cases)
        EXPECT_EQ(Nox::Utils::error_system_to_device(c.errnoValue), c.code) << c.errnoValue;
}
