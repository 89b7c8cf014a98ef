#pragma once

#include "iregn.h"
#include "qnoxinterface.h"

#include <QDate>
#include <QTime>

class QNoxRegn : public QNoxInterface<Nox::Regn::IRegn>
{
public:
    using Regn = Nox::Regn::IRegn;
    using DateGetter = int (Regn::*)(int *, int *, int *);
    using DateSetter = int (Regn::*)(int, int, int);

    QNoxRegn();
    explicit QNoxRegn(Regn *object);

    int defaultBufferSize() const override;

    // One operation serves every date or time pair of the interface; a failed
    // read gives the invalid date of day, month and year 0 (time 00:00:00).
    QDate getDate(DateGetter getter) const;
    QTime getTime(DateGetter getter) const;
    int setDate(DateSetter setter, const QDate &date) const;
    int setTime(DateSetter setter, const QTime &time) const;
};
