// The register driver decoding what a register answers: every answer the
// driver asks for comes from the fuzzer, through the operations of every
// command family. An operation ends in its result or the library's exception,
// never in a crash, a hang or a sanitizer report.
//
// Input: a model byte, then operations: an operation byte followed by the
// answers it is handed (answerdriver.h).

#include "abstractregndriver.h"
#include "answerdriver.h"
#include "picture.h"
#include "propertyid.h"
#include "reports.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Nox::Regn;

namespace {

// Drains one data report through its whole life: create, begin, take items until none is left,
// end. Each item writes into the caller's property set, so later items may overwrite what earlier
// ones stored there. An exception from any step goes straight to the loop in the fuzz entry, which
// goes on with the next operation.
void readReport(AbstractRegnDriver &drv, ReportType type, Properties &props)
{
    // The unique_ptr owns the report, so it is destroyed also when begin(), next() or
    // toProperties() throws halfway. A null result means there is nothing to read for this type,
    // and the operation then ends quietly.
    std::unique_ptr<Reports::AbstractReport> report(drv.beginReport(type, props, true));
    if (!report)
        return;
    report->begin(props);
    // A null item is the only normal way out; there is no count to stop at. The items are not
    // deleted here, only the report itself is owned.
    while (Reports::AbstractReportItem *item = report->next())
        item->toProperties(props);
    // Reached only after the items ran out; an exception above skips it and leaves the clean-up to
    // the report's destructor.
    report->end();
}

using Operation = std::function<void(AbstractRegnDriver &, Properties &)>;

// The table that gives an operation byte its meaning: the position of an entry is its code.
// Inserting, removing or reordering entries makes stored inputs run other operations, even when
// entries are added at the end, because the byte is reduced modulo the table's size. Arguments are
// fixed, so what varies between runs is the order of the calls, the answers they get and the
// properties left by earlier calls.
const std::vector<Operation> &operations()
{
    // Static, so the function objects are built on the first call and reused for every later
    // input.
    static const std::vector<Operation> ops = {
        // Status, registers, values.
        [](AbstractRegnDriver &d, Properties &p) { d.state(p); },
        [](AbstractRegnDriver &d, Properties &p) { d.info(p); },
        [](AbstractRegnDriver &d, Properties &p) { d.currentStatus(p); },
        [](AbstractRegnDriver &d, Properties &p) { d.currentMode(p); },
        [](AbstractRegnDriver &d, Properties &p) { d.deviceMetrics(p); },
        [](AbstractRegnDriver &d, Properties &p) { d.updateChequeState(p); },
        [](AbstractRegnDriver &d, Properties &p) { d.updateChequeLineWidth(p); },
        [](AbstractRegnDriver &d, Properties &p) { d.updatePointPosition(p); },
        [](AbstractRegnDriver &d, Properties &p) { long long s = 0; d.summ(s, p); },
        [](AbstractRegnDriver &d, Properties &p) { d.getRegister(p, 1, 1, 0); },
        [](AbstractRegnDriver &d, Properties &p) { d.getRegister(p, 44, 0, 0); },
        [](AbstractRegnDriver &d, Properties &p) { d.getUnitVersion(1, p); },
        [](AbstractRegnDriver &d, Properties &p) { d.lastError(p); },
        [](AbstractRegnDriver &d, Properties &p) { double v = 0; d.value(v, 1, p); },
        [](AbstractRegnDriver &d, Properties &p) { d.setValue(12.5, 1, p); },
        [](AbstractRegnDriver &d, Properties &p) { std::wstring t; d.caption(t, 1, p); },
        [](AbstractRegnDriver &d, Properties &p) { d.setCaption(L"Строка", 1, p); },
        // Modes and receipts.
        [](AbstractRegnDriver &d, Properties &p) { d.setMode(ModeRegistration, p); },
        [](AbstractRegnDriver &d, Properties &p) { d.resetMode(p); },
        [](AbstractRegnDriver &d, Properties &p) { d.openSession(0, L"", p); },
        [](AbstractRegnDriver &d, Properties &p) { d.openCheque(0, ChequeSale, p); },
        [](AbstractRegnDriver &d, Properties &p) { d.registration(RegSale, 1999, 1500, p); },
        [](AbstractRegnDriver &d, Properties &p) { d.registration(RegStorno, 100, 1000, p); },
        [](AbstractRegnDriver &d, Properties &p) { d.discount(0, DiscountSumm, 1, 100, p); },
        [](AbstractRegnDriver &d, Properties &p) { d.summTax(100, DestinationCheque, 1, p); },
        [](AbstractRegnDriver &d, Properties &p) {
            // Locals take the results and are dropped: the target checks how a call ends, not the
            // values it returns.
            long long remainder = 0, change = 0;
            d.payment(0, 0, 10000, remainder, change, p);
        },
        [](AbstractRegnDriver &d, Properties &p) { d.closeCheque(0, 0, p); },
        [](AbstractRegnDriver &d, Properties &p) { d.cancelCheque(p); },
        [](AbstractRegnDriver &d, Properties &p) { d.moveCash(CashIn, 0, 250, p); },
        [](AbstractRegnDriver &d, Properties &p) { d.printLastChequeCopy(p); },
        // Reports and data-report streams.
        [](AbstractRegnDriver &d, Properties &p) { d.report(1, p); },
        [](AbstractRegnDriver &d, Properties &p) { d.report(2, p); },
        [](AbstractRegnDriver &d, Properties &p) { readReport(d, 0, p); },
        [](AbstractRegnDriver &d, Properties &p) { readReport(d, 1, p); },
        [](AbstractRegnDriver &d, Properties &p) { readReport(d, 2, p); },
        [](AbstractRegnDriver &d, Properties &p) { readReport(d, 3, p); },
        [](AbstractRegnDriver &d, Properties &p) { d.fiscalRange(p); },
        [](AbstractRegnDriver &d, Properties &p) { long long s = 0; d.eklzStatus(s, p); },
        [](AbstractRegnDriver &d, Properties &p) { d.eklzKpk(p); },
        // Tables, raw commands.
        [](AbstractRegnDriver &d, Properties &p) { std::wstring v; d.tableField(2, 1, 1, FieldBcd, v, p); },
        [](AbstractRegnDriver &d, Properties &p) { std::wstring v; d.tableField(2, 1, 1, FieldText, v, p); },
        [](AbstractRegnDriver &d, Properties &p) { std::wstring v; d.tableField(2, 1, 1, FieldBinary, v, p); },
        [](AbstractRegnDriver &d, Properties &p) { d.setTableField(2, 1, 1, FieldText, L"abc", p); },
        [](AbstractRegnDriver &d, Properties &p) { std::wstring a; d.runCommand(L"3F", a, p); },
        // Printing, pictures and barcodes in memory.
        [](AbstractRegnDriver &d, Properties &p) { d.printText(L"Строка для печати", p); },
        [](AbstractRegnDriver &d, Properties &p) { d.printBarcode(L"1234567", BarcodeEan8, p); },
        [](AbstractRegnDriver &d, Properties &p) { d.printBarcode(L"QR text", BarcodeQr, p); },
        [](AbstractRegnDriver &d, Properties &p) {
            // The picture lives only as long as the call, so a driver that kept a reference to it
            // past the return would be caught under a sanitizer.
            Nox::Graphic::Picture picture;
            picture.init(48, 24, false);
            d.printPicture(picture, 0, p);
        },
        [](AbstractRegnDriver &d, Properties &p) {
            Nox::Graphic::Picture picture;
            picture.init(32, 16, false);
            int number = 0;
            d.uploadPicture(picture, number, p);
        },
        [](AbstractRegnDriver &d, Properties &p) {
            // Passed without init(), unlike the pictures that are sent: here the driver has to
            // fill it.
            Nox::Graphic::Picture picture;
            d.downloadPicture(picture, 1, p);
        },
        [](AbstractRegnDriver &d, Properties &p) {
            int count = 0, free = 0;
            PictureState state = PictureStateNone;
            d.pictureArrayStatus(count, state, free, p);
        },
        [](AbstractRegnDriver &d, Properties &p) {
            int width = 0, height = 0;
            PictureState state = PictureStateNone;
            d.pictureStatus(1, state, width, height, p);
        },
        [](AbstractRegnDriver &d, Properties &p) { std::wstring b; d.downloadBarcode(b, 1, p); },
        [](AbstractRegnDriver &d, Properties &p) { d.uploadBarcode(L"1234567", BarcodeEan8, p); },
        [](AbstractRegnDriver &d, Properties &p) { int count = 0, free = 0; d.barcodeArrayStatus(count, free, p); },
        [](AbstractRegnDriver &d, Properties &p) { d.addTextField(L"Поле", p); },
        [](AbstractRegnDriver &d, Properties &p) { d.printFormattedText(L"Текст", p); },
        // Memory card.
        [](AbstractRegnDriver &d, Properties &p) { d.openDirectory(L"/", p); },
        [](AbstractRegnDriver &d, Properties &p) { std::wstring n; int s = 0; d.readDirectory(n, s, p); },
        [](AbstractRegnDriver &d, Properties &p) { d.openFile(L"file.txt", p); },
        [](AbstractRegnDriver &d, Properties &p) {
            // Set afresh on each run, so nothing the call may do to them carries over into the
            // next read.
            int offset = 0, size = 64;
            std::wstring data;
            d.readFile(offset, data, size, p);
        },
        [](AbstractRegnDriver &d, Properties &p) { int offset = 0; d.writeFile(offset, L"00112233", p); },
        // Tunnels.
        [](AbstractRegnDriver &d, Properties &p) { d.pinPadStatus(p); },
        [](AbstractRegnDriver &d, Properties &p) { d.modemStatus(p); },
        [](AbstractRegnDriver &d, Properties &p) { d.wiFiStatus(p); },
        [](AbstractRegnDriver &d, Properties &p) { d.writeToPinPad(L"0102", p); },
        [](AbstractRegnDriver &d, Properties &p) { d.readFromPinPad(3, p); },
        [](AbstractRegnDriver &d, Properties &p) { d.readFromModem(16, p); },
        [](AbstractRegnDriver &d, Properties &p) { d.openModem(L"127.0.0.1", 5555, p); },
        // Fiscal documents and fiscal-storage readings.
        [](AbstractRegnDriver &d, Properties &p) { d.readFiscalProperty(p); },
        [](AbstractRegnDriver &d, Properties &p) { d.writeFiscalProperty(p); },
        [](AbstractRegnDriver &d, Properties &p) { d.addFiscalProperty(p); },
        [](AbstractRegnDriver &d, Properties &p) { std::wstring a; d.runFNCommand(L"01", a, p); },
        [](AbstractRegnDriver &d, Properties &p) { d.getJournalStatus(p); },
        [](AbstractRegnDriver &d, Properties &p) { d.systemOperation(p); },
        [](AbstractRegnDriver &d, Properties &p) { d.continuePrint(p); },
    };
    return ops;
}

} // namespace

// libFuzzer calls this once, before the first input, so the scratch home is in place before any
// driver is built.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The fiscal-storage driver keeps its journal under HOME.
    fuzz::scratchHome("regn-answers");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Without a first byte there is no model to choose.
    if (size < 1)
        return 0;
    // One cursor over the whole input: the model byte, the operation bytes and the answers all
    // come from it in turn, so the bytes an operation consumes decide where the next operation
    // byte is found.
    fuzz::AnswerInput input{data, size};
    const Factory::DriverDesc &row = Factory::rows()[input.byte() % Factory::kModelCount];
    // One property set serves all operations of the input, so what one leaves behind is what the
    // next one starts from. The defaults go in before the first call.
    Properties props(kPropertyCount);
    writePropertyDefaults(props);
    // Declared before the driver, as is the input: locals are destroyed in reverse order, so both
    // outlive the driver that was given them.
    fuzz::VirtualClock clock;
    std::unique_ptr<Ovra::OvraDrv> drv(fuzz::answerDriver(row, input, clock));
    Settings settings;
    // Loopback addresses only, and set before enable().
    settings.set(L"Port", L"TCPIP").set(L"IPAddress", L"127.0.0.1").set(L"IPPort", 1).set(L"OfdPort", L"NONE");
    drv->setSettings(settings);
    // Outside the try block: an exception here is not swallowed but ends the run as a failure.
    drv->enable(1);
    const std::vector<Operation> &ops = operations();
    // Each pass takes at least its operation byte, so the length of the input bounds the number of
    // operations.
    while (!input.empty()) {
        // Any byte picks a valid entry. With 76 entries, byte 200 gives 200 - 2 * 76 = 48, the
        // picture upload.
        const Operation &op = ops[input.byte() % ops.size()];
        // The library's own exception is an accepted ending, and the loop goes on with the same
        // driver and properties, so operations are also tried from the state a failed one left.
        // Any other exception type passes through and stops the fuzzer.
        try {
            op(*drv, props);
        } catch (const Nox::Exception &) {
        }
    }
    return 0;
}
