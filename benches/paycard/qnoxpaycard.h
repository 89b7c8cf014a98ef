#pragma once

#include "ipaycard.h"
#include "qnoxinterface.h"

// One payment-card driver object seen by the bench.
class QNoxPaycard : public QNoxInterface<Nox::PayCard::IPayCard>
{
public:
    QNoxPaycard();
    explicit QNoxPaycard(Nox::PayCard::IPayCard *object);

    int defaultBufferSize() const override;
};
