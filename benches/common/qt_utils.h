#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>

class QApplication;
class QComboBox;
class QListWidget;

namespace Nox {
class IUlvarBase;
}

// --- the application and its folders

// The application object; made (with no arguments) when there is none yet.
QApplication *app();
// The program's folder, ending with a separator.
QString appDir();
// The per-user settings folder ~/.ovra/drivers9/, ending with a separator;
// created (private to the user: it holds register passwords) when missing.
QString configDir();
// Qt's own texts in the system language, when a translation is found.
void installTranslator(QApplication &application);

// --- combo boxes; item data is the Qt::UserRole value, matched exactly

QString QComboGetSelection(const QComboBox *box);
QString cmbDataStr(const QComboBox *box, int role = Qt::UserRole);
int cmbData(const QComboBox *box, int role = Qt::UserRole);
int QComboCanSelect(const QComboBox *box, const QString &value);
int QComboCanSelect(const QComboBox *box, int value);
void QComboSelect(QComboBox *box, const QVariant &value);
void QComboSelect(QComboBox *box, const QString &value);
void QComboSelect(QComboBox *box, int value);
void QComboSelect(QComboBox *box, const wchar_t *value);
void QComboSelectIfCan(QComboBox *box, const QString &value, const QString &fallback);
void QComboSelectWithText(QComboBox *box, const QString &text);
// Writes the text terminated into the buffer; returns the characters written.
int QStringToWChar(const QString &text, QVector<wchar_t> &buffer);

// --- mapping texts of driver settings: "value:label;" items, the label being
// everything after the first ":" of its item

void parseMapping(const QString &mapping, QMap<QString, QString> &labels);
bool GetValueFromMappingKey(const QString &mapping, const QString &value, QString &label);
bool GetValueFromMappingKey(const QString &mapping, int value, QString &label);
int GetKeyFromMappingValue(const QString &mapping, const QString &label);
QString mappingValue(const QString &mapping, const QString &value);
QString mappingKey(const QString &mapping, const QString &label);
void strToComboBox(QComboBox *box, const QString &mapping, bool showValues);
// The extended form "default@value:label;…"; the value FIXED shows its item
// alone and disables the box.
int WStrToQCombo(QComboBox *box, const wchar_t *mapping, const wchar_t *selectedValue);
// One checked item per mapping item; a value "TTY$name" keeps the name too.
int WStrToQListWidget(QListWidget *list, const QString &mapping);

// --- a driver's single settings

QString readCurrentSetting(Nox::IUlvarBase *driver, const wchar_t *name);
QString readDescriptionOfCurrentSetting(Nox::IUlvarBase *driver, const wchar_t *name);
// The name a new device is shown by: model and port, else the current time.
QString defaultDeviceName(Nox::IUlvarBase *driver);
