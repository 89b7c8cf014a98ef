// Operations of the interface this driver does not carry yet, and those that
// only the fiscal-storage driver has: each raises -12 and sends nothing.
#include "ovradrv.h"

#include "noxerror.h"

namespace Nox {
namespace Regn {
namespace Ovra {

namespace {
// Gives the stubs below one body for their different return types; T has to be default
// constructible, as int and std::wstring are. No arguments are taken, so a stub cannot pass on or
// check what its caller gave.
template <class T>
T notSupported()
{
    raiseError(Result::NotSupported, Param::None, L"");
    // Keeps a return value on every path of the template. For int it would be 0, the value the
    // working methods return on success, so the raise above must stay in front of it.
    return T();
}
}  // namespace

// Not carried yet.
std::wstring OvraDrv::enabledProtocols() const { return notSupported<std::wstring>(); }
int OvraDrv::printPicture(Nox::Graphic::Picture &, int, Properties &) { return notSupported<int>(); }
// The parameters are unnamed because nothing looks at them: a malformed barcode gets the same
// error as a good one.
int OvraDrv::printBarcode(const std::wstring &, BarcodeType, Properties &) { return notSupported<int>(); }
int OvraDrv::printSoftBarcode(Nox::Graphic::Picture &, Properties &) { return notSupported<int>(); }
int OvraDrv::setCaption(const std::wstring &, int, Properties &) { return notSupported<int>(); }
// The string passed by reference is not written, so after the exception the caller still has its
// old contents.
int OvraDrv::caption(std::wstring &, int, Properties &) { return notSupported<int>(); }
int OvraDrv::setTableField(int, int, int, FieldType, const std::wstring &, Properties &) { return notSupported<int>(); }
int OvraDrv::tableField(int, int, int, FieldType, std::wstring &, Properties &) { return notSupported<int>(); }
int OvraDrv::uploadPicture(Nox::Graphic::Picture &, int &, Properties &) { return notSupported<int>(); }
int OvraDrv::downloadPicture(Nox::Graphic::Picture &, int, Properties &) { return notSupported<int>(); }
int OvraDrv::printPictureFromMemory(int, int, Properties &) { return notSupported<int>(); }
int OvraDrv::printBarcodeFromMemory(int, Properties &) { return notSupported<int>(); }
int OvraDrv::pictureArrayStatus(int &, PictureState &, int &, Properties &) { return notSupported<int>(); }
int OvraDrv::pictureStatus(int, PictureState &, int &, int &, Properties &) { return notSupported<int>(); }
int OvraDrv::deleteLastPicture(Properties &) { return notSupported<int>(); }
int OvraDrv::clearPictureArray(Properties &) { return notSupported<int>(); }
int OvraDrv::clearBarcodeArray(Properties &) { return notSupported<int>(); }
int OvraDrv::deleteLastBarcode(Properties &) { return notSupported<int>(); }
int OvraDrv::downloadBarcode(std::wstring &, int, Properties &) { return notSupported<int>(); }
int OvraDrv::openDirectory(const std::wstring &, Properties &) { return notSupported<int>(); }
int OvraDrv::readDirectory(std::wstring &, int &, Properties &) { return notSupported<int>(); }
// Closing raises just as opening does, so cleanup code that closes after a failed open has to
// expect a second exception.
int OvraDrv::closeDirectory(Properties &) { return notSupported<int>(); }
int OvraDrv::openFile(const std::wstring &, Properties &) { return notSupported<int>(); }
int OvraDrv::closeFile(Properties &) { return notSupported<int>(); }
int OvraDrv::deleteFile(const std::wstring &, Properties &) { return notSupported<int>(); }
int OvraDrv::writeFile(int &, const std::wstring &, Properties &) { return notSupported<int>(); }
// None of the three reference arguments is set, so a caller must not use them as a result after
// the exception.
int OvraDrv::readFile(int &, std::wstring &, int &, Properties &) { return notSupported<int>(); }
int OvraDrv::uploadBarcode(const std::wstring &, BarcodeType, Properties &) { return notSupported<int>(); }
int OvraDrv::barcodeArrayStatus(int &, int &, Properties &) { return notSupported<int>(); }

// The fiscal-storage driver's own.
int OvraDrv::writeFiscalProperty(Properties &) { return notSupported<int>(); }
int OvraDrv::readFiscalProperty(Properties &) { return notSupported<int>(); }
// OvraDrvNew has its own version, which sends the bytes to the storage; this one answers for a
// driver without it.
int OvraDrv::runFNCommand(const std::wstring &, std::wstring &, Properties &) { return notSupported<int>(); }
int OvraDrv::addFiscalProperty(Properties &) { return notSupported<int>(); }
int OvraDrv::resetFiscalProperties(Properties &) { return notSupported<int>(); }
int OvraDrv::addTextAttribute(Properties &) { return notSupported<int>(); }
// OvraDrvNew replaces this as well. Here the height, spacing and brightness properties are not
// checked, so bad values are not reported as such.
int OvraDrv::addFormattedTextAttribute(Properties &) { return notSupported<int>(); }
// OvraDrvNew::systemOperation uses the same NotSupported result for an operation type it does not
// know, so the code alone does not tell the two cases apart.
int OvraDrv::systemOperation(Properties &) { return notSupported<int>(); }
int OvraDrv::getOFDExchangeStatus(Properties &)
{
    return notSupported<int>();
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
