// An outside caller builds against the public headers alone.
#include "handlers.h"
#include "regntypes.h"
#include "ulvarbase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Implements both callback interfaces in one class and calls them through base references, so the
// test compiles only while the public headers suffice for a caller's own handler. The recorder
// keeps what it is given and returns 0, and the bytes are copied because the caller's array need
// not outlive the call.
struct Recorder : Nox::AbstractErrorHandler, Nox::AbstractScannerEventHandler {
    int showWarning(const wchar_t *, const wchar_t *) override { return 0; }
    int onErrorOccurred(int code) override
    {
        codes.push_back(code);
        return 0;
    }
    int on_data_event(const unsigned char *data, int length) override
    {
        bytes.insert(bytes.end(), data, data + length);
        return 0;
    }
    std::vector<int> codes;
    std::vector<unsigned char> bytes;
};

}  // namespace

TEST(PublicHeaders, CallbacksAreCalledThroughTheirInterfaces)
{
    Recorder recorder;
    Nox::AbstractErrorHandler &errors = recorder;
    Nox::AbstractScannerEventHandler &scanner = recorder;
    const unsigned char code[] = {'4', '6', '0'};
    EXPECT_EQ(errors.onErrorOccurred(-21), 0);
    EXPECT_EQ(scanner.on_data_event(code, 3), 0);
    EXPECT_EQ(recorder.codes, std::vector<int>{-21});
    EXPECT_EQ(recorder.bytes, std::vector<unsigned char>(code, code + 3));
}

TEST(PublicHeaders, FactoryOperatorPasswordHasTwoDigits)
{
    // The lower bound of 10 rules out a value such as 5, which would need a leading zero to fill
    // two digits.
    EXPECT_GE(Nox::Regn::kFactoryUserPassword, 10);
    EXPECT_LE(Nox::Regn::kFactoryUserPassword, 99);
}
