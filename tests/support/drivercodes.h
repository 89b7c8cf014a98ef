#pragma once
// For driver-library tests (no Qt): the result code a call raises, compared
// with the names of resultcodes.h.

#include "noxerror.h"

// The code of the driver exception the call raises, or 0 when it returned.
template <class F>
int codeOf(F &&f)
{
    try {
        f();
    } catch (const Nox::Exception &e) {
        return e.code();
    }
    return 0;
}

// The bad parameter of the driver exception the call raises, or 0.
template <class F>
int paramOf(F &&f)
{
    try {
        f();
    } catch (const Nox::Exception &e) {
        return e.param();
    }
    return 0;
}
