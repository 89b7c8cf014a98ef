/*
 * Loads the driver library, gets the driver object from its exported factory and tells that object
 * where its files lie. In bind(), a failed load, a missing factory or an exception from the
 * factory ends in a logged null, which callers must test for. Once the object exists it is
 * returned, even if setting the folder throws.
 */
#include "regnbinding.h"

#include <QFileInfo>
#include <QLibrary>
#include <QtDebug>
#include <exception>

#include "iregn.h"

namespace RegnBinding {

QString libraryPath(const QString &serverFolder)
{
    return QStringLiteral("%1/%2").arg(serverFolder, QStringLiteral("bins/linux-x64/libregn.so"));
}

Nox::Regn::IRegn *bind(const QString &path)
{
    // Never unloaded: the driver object's code must outlive every caller.
    QLibrary library(path);
    if (!library.load()) {
        qWarning().noquote() << "Не удалось загрузить библиотеку regn - " + library.errorString();
        return nullptr;
    }
    using Factory = Nox::Regn::IRegn *(*)(int);
    // The lookup uses this exact exported name and gives null if it is absent, hence the test
    // before the call.
    const auto factory = reinterpret_cast<Factory>(library.resolve("CreateRegnInterface"));
    Nox::Regn::IRegn *driver = nullptr;
    try {
        driver = factory ? factory(InterfaceVersion) : nullptr;
    } catch (const std::exception &e) {
        qCritical().noquote() << QStringLiteral("Необрабатываемое исключение (%1)").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        qCritical().noquote() << "Неизвестное исключение";
    }
    if (!driver) {
        qDebug() << "Cannot create Regn object";
        return nullptr;
    }
    const std::wstring folder = QFileInfo(library.fileName()).absolutePath().toStdWString();
    try {
        // The driver finds its own data files beside itself; failures are harmless.
        driver->put_DeviceSingleSetting(L"SearchDir", folder.c_str());
        driver->ApplySingleSettings();
    } catch (...) {
        qCritical().noquote() << "Неизвестное исключение";
    }
    return driver;
}

} // namespace RegnBinding
