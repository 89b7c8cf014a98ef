// Printed reports, and the device data reports walked record by record.
#include "regnframe.h"

#include "abstractregndriver.h"
#include "propertyid.h"

namespace Nox {
namespace Regn {

namespace {

enum DataReport : int { FirmwareDump = 19, UnitFirmwareDump = 20 };
// The unit of a firmware dump that names none.
constexpr int kNoUnit = -1;

}  // namespace

int Regn::Report()
{
    const Admission admission(*this);
    if (!admission)
        return refuse("Report");
    // Passed on whether enabled or not: the register driver reports its own failure.
    logEntry("Report");
    resetResult();
    return guarded([&] {
        if (!driver_)
            raiseError(Result::NotEnabled, Param::None, L"");
        driver_->report(property(properties_, PropertyId::ReportType).toInt(0), properties_);
        return 0;
    });
}

int Regn::BeginReport()
{
    return command("BeginReport", [&] {
        const ReportType kind = property(properties_, PropertyId::ReportType).toInt(0);
        if (kind == FirmwareDump)
            property(properties_, PropertyId::UnitType) = kNoUnit;
        else if (kind == UnitFirmwareDump && property(properties_, PropertyId::UnitType).toInt(0) == kNoUnit)
            raiseError(Result::BadValue, Param::UnitType, L"");
        std::unique_ptr<Reports::AbstractReport> opened(driver_->beginReport(kind, properties_, false));
        report_ = std::move(opened);
    });
}

int Regn::GetRecord()
{
    return command("GetRecord", [&] {
        Reports::AbstractReportItem *item = report_ ? report_->next() : nullptr;
        if (!item)
            raiseError(Result::NoMoreItems, Param::None, L"");
        item->toProperties(properties_);
    });
}

int Regn::EndReport()
{
    return command("EndReport", [&] {
        if (!report_)
            return;
        report_->end();
        report_.reset();
    });
}

}  // namespace Regn
}  // namespace Nox
