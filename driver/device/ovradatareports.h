#pragma once
// The data the register hands to the computer as reports: firmware dumps, the
// electronic journal's lines, the last document's lines and a document's
// fiscal-data records. `begin` reads everything at once.

#include "reports.h"

namespace Nox {
namespace Regn {
namespace Ovra {

class OvraDrv;

namespace Reports {

class Ovra20Report : public Nox::Regn::Reports::AbstractReport
{
public:
    // Every report reads at most this many answers: a register that never
    // says "no more" must not hold the caller for ever.
    static constexpr int kMaxReads = 65536;

    explicit Ovra20Report(OvraDrv *driver) : driver_(driver) {}

protected:
    OvraDrv *driver_;
};

class RomReport : public Ovra20Report
{
public:
    using Ovra20Report::Ovra20Report;
    void begin(Properties &properties) override;
};

class JournalDataReport : public Ovra20Report
{
public:
    using Ovra20Report::Ovra20Report;
    void begin(Properties &properties) override;
};

class LastDocumentReport : public Ovra20Report
{
public:
    using Ovra20Report::Ovra20Report;
    void begin(Properties &properties) override;
    static int byteToFont(int byte);
    static int byteToFontHeight(int byte);
};

class JournalDataExReport : public Ovra20Report
{
public:
    using Ovra20Report::Ovra20Report;
    void begin(Properties &properties) override;
};

}  // namespace Reports
}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
