#pragma once
// The cashier window's test set-up: a relocated root whose settings name a
// Vaviza-M register, the worked sale's attributes and an empty work folder.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <functional>

#include "modalsteps.h"
#include "osettings.h"
#include "temproot.h"
#include "xprintdialog.h"

// The default locale for the lifetime of the object.
class ScopedLocale
{
public:
    explicit ScopedLocale(const char *name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~ScopedLocale() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

// A text editor first on PATH that records the argument it was started with.
class StubEditor
{
public:
    StubEditor()
        : path_(qgetenv("PATH"))
    {
        QFile script(dir_.filePath("gedit"));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.part' && mv '%1.part' '%1'\n")
                         .arg(dir_.filePath("opened"))
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + path_);
    }
    ~StubEditor() { qputenv("PATH", path_); }

    // The argument, empty until the editor has run.
    QString opened() const
    {
        QFile f(dir_.filePath("opened"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QTemporaryDir dir_;
    QByteArray path_;
};

class CashierFixture
{
protected:
    CashierFixture()
    {
        configure([](OSettings &s) {
            s.kkmModelId = 0;
            s.saleLastNalogId = 1;
            s.kassirFIO = QStringLiteral("Кассир");
            s.isPrintCheck = true;
        });
        work = OSettings().path;
        QDir().mkpath(work);
    }

    static void configure(const std::function<void(OSettings &)> &change)
    {
        OSettings s;
        change(s);
        s.writeSettings();
    }

    QStringList taskFiles() const { return QDir(work).entryList(QDir::Files, QDir::Name); }
    QByteArray read(const QString &name) const
    {
        QFile f(work + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void removeTaskFiles() const
    {
        for (const QString &name : taskFiles())
            QFile::remove(work + QLatin1Char('/') + name);
    }

    // "12.50" in the default locale's form.
    static QString local(const char *pointText)
    {
        return QString::fromLatin1(pointText).replace(QLatin1Char('.'), QLocale().decimalPoint());
    }

    // Adds one position through the picker; price and quantity written with a point.
    static void addPosition(XPrintDialog &w, const QString &name, const char *price, const char *quantity)
    {
        ModalSteps picker({ModalStep::press(QStringLiteral("btnAdd"), {{QStringLiteral("leTitle"), name},
                                                                       {QStringLiteral("vPrice"), local(price)},
                                                                       {QStringLiteral("vCount"), local(quantity)}})});
        w.findChild<QPushButton *>(QStringLiteral("btnAddSalePosition"))->click();
        ASSERT_TRUE(picker.done()) << picker.error().toStdString();
    }

    // The worked sale's method of settlement: "ПОЛНЫЙ РАСЧЕТ" (data 4).
    static void fullPayment(XPrintDialog &w) { combo(w, "cbPayTypeID")->setCurrentIndex(3); }

    static QTableWidget *table(XPrintDialog &w) { return w.findChild<QTableWidget *>(QStringLiteral("tblData")); }
    static QComboBox *combo(XPrintDialog &w, const char *name) { return w.findChild<QComboBox *>(QLatin1String(name)); }
    static QString label(XPrintDialog &w, const char *name) { return w.findChild<QLabel *>(QLatin1String(name))->text(); }
    static QStringList rowTexts(XPrintDialog &w, int row)
    {
        QStringList out;
        for (int c = 0; c < table(w)->columnCount(); ++c)
            out << (table(w)->item(row, c) ? table(w)->item(row, c)->text() : QStringLiteral("<none>"));
        return out;
    }

    TempRoot root;
    QString work;
};
