/*
 * Loads Qt's translation for the system locale into one translator that is reused on later calls.
 */
#include "qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator *QtTranslation::installForSystemLocale(const QString &fallbackFolder)
{
    static QTranslator *translator = nullptr;
    if (!translator)
        translator = new QTranslator;
    // Loaded again, it stays installed once.
    QCoreApplication::removeTranslator(translator);
    const QString file = QStringLiteral("qt_") + QLocale::system().name();
    // The fallback folder is tried after Qt's own. If both fail, the translator stays removed, so
    // a translation from an earlier call is no longer active.
    if (!translator->load(file, QLibraryInfo::location(QLibraryInfo::TranslationsPath))
        && !translator->load(file, fallbackFolder))
        return nullptr;
    QCoreApplication::installTranslator(translator);
    return translator;
}
