#include "qnoxpaycard.h"

namespace {
// Slips and settings texts are long: the first buffer holds most of them.
const int BufferSize = 1024;
}

QNoxPaycard::QNoxPaycard() = default;

QNoxPaycard::QNoxPaycard(Nox::PayCard::IPayCard *object) : QNoxInterface(object) {}

int QNoxPaycard::defaultBufferSize() const
{
    return BufferSize;
}
