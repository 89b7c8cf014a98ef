/*
 * Gives the benches their shared helpers: the application object and folders, combo boxes chosen
 * by item data, and the "value:label;" texts in which a driver describes its settings.
 * mappingItems splits such a text for the lookups and box fillers, except GetKeyFromMappingValue
 * and WStrToQCombo, which scan the text themselves. Boxes store the value as a string in
 * Qt::UserRole, so numbers are turned into strings before a search. The setting readers fetch a
 * raw value and its mapping from the driver, and defaultDeviceName builds a display name from
 * them.
 */
#include "qt_utils.h"

#include "qttranslation.h"
#include "ulvarbase.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QListWidget>

namespace {

// First buffer of a single setting or a mapping read from a driver.
const int SettingBufferSize = 2048;
const Qt::MatchFlags ExactMatch = Qt::MatchExactly | Qt::MatchCaseSensitive;
const QFile::Permissions PrivateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

struct MappingItem
{
    QString value;
    QString label;
};

// Every item, the empty ones included ("1:a;" ends with one).
QVector<MappingItem> mappingItems(const QString &mapping)
{
    QVector<MappingItem> items;
    for (const QString &item : mapping.split(';')) {
        const int colon = item.indexOf(':');
        if (colon < 0)
            items.append({item, QString()});
        else
            items.append({item.left(colon), item.mid(colon + 1)});
    }
    return items;
}

// Marks the piece after the closing ";" so that the box fillers can skip it; a lone ":" counts as
// empty too.
bool isEmpty(const MappingItem &item)
{
    return item.value.isEmpty() && item.label.isEmpty();
}

// A driver text read into a buffer that grows once when the driver needs more.
template <class Read>
QString readSettingText(QVector<wchar_t> &buffer, Read read)
{
    if (buffer.size() < SettingBufferSize)
        buffer.resize(SettingBufferSize);
    buffer.fill(L'\0');
    int needed = read(buffer.data(), buffer.size());
    // The driver returns the size it needs: for 3000 against 2048 the buffer grows to 3000 and the
    // text is read once more.
    if (needed > buffer.size()) {
        buffer.resize(needed);
        buffer.fill(L'\0');
        needed = read(buffer.data(), buffer.size());
    }
    if (needed < 1)
        return QString("");
    // fromWCharArray stops at the first zero, so one is forced into the last slot to keep it
    // inside the buffer.
    buffer.last() = L'\0';
    return QString::fromWCharArray(buffer.constData());
}

QString settingText(Nox::IUlvarBase *driver, const wchar_t *name, QVector<wchar_t> &buffer)
{
    return readSettingText(buffer, [driver, name](wchar_t *data, int size) {
        return driver->get_DeviceSingleSetting(name, data, size);
    });
}

}  // namespace

QApplication *app()
{
    if (!QCoreApplication::instance()) {
        // QApplication goes on using both, so they must live as long as it does.
        static int argc = 0;
        static char *argv[] = {nullptr};
        new QApplication(argc, argv);
    }
    // Null when the existing instance is a plain QCoreApplication.
    return qobject_cast<QApplication *>(QCoreApplication::instance());
}

QString appDir()
{
    // Holds the last known folder, so it can still be asked for after the application object is
    // gone; before the first one it is empty.
    static QString kept;
    if (QCoreApplication::instance())
        kept = QCoreApplication::applicationDirPath() + QDir::separator();
    return kept;
}

QString configDir()
{
    static QString folder;
    static QString parent;
    if (folder.isEmpty()) {
        parent = QDir::homePath() + '/' + QObject::tr(".ovra") + '/';
        folder = parent + QObject::tr("drivers9") + '/';
    }
    // Checked on each call, so a folder deleted while the program runs is made again.
    if (!QDir(folder).exists()) {
        // Has to be asked before mkpath, which makes the parent as well; a parent that was there
        // already keeps its permissions.
        const bool parentExisted = QDir(parent).exists();
        QDir().mkpath(folder);
        if (!parentExisted)
            QFile::setPermissions(parent, PrivateFolder);
        QFile::setPermissions(folder, PrivateFolder);
    }
    return folder;
}

void installTranslator(QApplication &)
{
    QtTranslation::installForSystemLocale(appDir() + "/translations/");
}

// --- combo boxes

QString QComboGetSelection(const QComboBox *box)
{
    if (box->currentIndex() < 0)
        return QString();
    return box->currentData().toString();
}

QString cmbDataStr(const QComboBox *box, int role)
{
    if (!box || box->currentIndex() < 0)
        return QString("");
    return box->currentData(role).toString();
}

int cmbData(const QComboBox *box, int role)
{
    // -1 means no box or no selection, while data that is not a number reads as 0.
    if (!box || box->currentIndex() < 0)
        return -1;
    return box->currentData(role).toString().toInt();
}

int QComboCanSelect(const QComboBox *box, const QString &value)
{
    return box->findData(value, Qt::UserRole, ExactMatch);
}

int QComboCanSelect(const QComboBox *box, int value)
{
    return QComboCanSelect(box, QString::number(value));
}

void QComboSelect(QComboBox *box, const QVariant &value)
{
    // findData gives -1 for an unknown value, and index -1 clears the selection.
    box->setCurrentIndex(box->findData(value, Qt::UserRole, ExactMatch));
}

void QComboSelect(QComboBox *box, const QString &value)
{
    QComboSelect(box, QVariant(value));
}

void QComboSelect(QComboBox *box, int value)
{
    QComboSelect(box, QString::number(value));
}

void QComboSelect(QComboBox *box, const wchar_t *value)
{
    QComboSelect(box, value ? QString::fromWCharArray(value) : QString());
}

void QComboSelectIfCan(QComboBox *box, const QString &value, const QString &fallback)
{
    QComboSelect(box, QComboCanSelect(box, value) >= 0 ? value : fallback);
}

void QComboSelectWithText(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(box->findText(text, ExactMatch));
}

int QStringToWChar(const QString &text, QVector<wchar_t> &buffer)
{
    // toWCharArray writes at most text.size() characters, and fewer where a surrogate pair becomes
    // one 32-bit wchar_t, so the end is marked at the returned count.
    buffer.fill(L'\0', text.size() + 1);
    const int written = text.toWCharArray(buffer.data());
    buffer[written] = L'\0';
    return written;
}

// --- mapping texts

void parseMapping(const QString &mapping, QMap<QString, QString> &labels)
{
    // A repeated value keeps its last label here, whereas GetValueFromMappingKey returns the
    // first.
    for (const MappingItem &item : mappingItems(mapping))
        if (!isEmpty(item))
            labels.insert(item.value, item.label);
}

// Leaves label as it was when no item has the value; mappingValue relies on this for its empty
// result.
bool GetValueFromMappingKey(const QString &mapping, const QString &value, QString &label)
{
    for (const MappingItem &item : mappingItems(mapping)) {
        if (item.value == value) {
            label = item.label;
            return true;
        }
    }
    return false;
}

bool GetValueFromMappingKey(const QString &mapping, int value, QString &label)
{
    return GetValueFromMappingKey(mapping, QString::number(value), label);
}

int GetKeyFromMappingValue(const QString &mapping, const QString &label)
{
    // Searches for ":label;", so the item needs its closing semicolon. In "1:a;2:b;" the label b
    // matches at 5, the semicolon before it is at 3, and the text from 4 up to 5 gives 2.
    const int match = mapping.indexOf(':' + label + ';');
    // A match at 0 has no value in front of its colon. Leaving here also keeps match - 1 from
    // going negative, which lastIndexOf would count from the end.
    if (match <= 0)
        return -1;
    const int start = mapping.lastIndexOf(';', match - 1) + 1;
    return mapping.mid(start, match - start).toInt();
}

QString mappingValue(const QString &mapping, const QString &value)
{
    QString label("");
    GetValueFromMappingKey(mapping, value, label);
    return label;
}

QString mappingKey(const QString &mapping, const QString &label)
{
    for (const MappingItem &item : mappingItems(mapping))
        if (item.label == label)
            return item.value;
    return QString("");
}

void strToComboBox(QComboBox *box, const QString &mapping, bool showValues)
{
    if (!box)
        return;
    box->clear();
    for (const MappingItem &item : mappingItems(mapping)) {
        if (isEmpty(item))
            continue;
        const QString text = showValues ? QString("%1 - %2").arg(item.value, item.label) : item.label;
        box->addItem(text, item.value);
    }
}

int WStrToQCombo(QComboBox *box, const wchar_t *mapping, const wchar_t *selectedValue)
{
    static const QString Fixed("FIXED");
    box->clear();
    const QString text = mapping ? QString::fromWCharArray(mapping) : QString();
    QString wanted;
    int pos = 0;
    // In "2@1:One;2:Two;" the default is 2 and reading starts at position 2; One becomes row 0,
    // Two becomes row 1, and row 1 is selected.
    const int at = text.indexOf('@');
    if (at >= 0) {
        wanted = text.left(at);
        pos = at + 1;
    }
    if (selectedValue)
        wanted = QString::fromWCharArray(selectedValue);
    int selected = -1;
    QString lastValue;
    while (pos < text.size()) {
        const int colon = text.indexOf(':', pos);
        // An item that lacks its colon or semicolon ends the reading, so a last item without ";"
        // is not added.
        if (colon < 0)
            break;
        const int semicolon = text.indexOf(';', colon + 1);
        if (semicolon < 0)
            break;
        const QString value = text.mid(pos, colon - pos);
        if (value == Fixed)
            wanted = Fixed;
        if (value == wanted)
            selected = box->count();
        box->addItem(text.mid(colon + 1, semicolon - colon - 1), value);
        lastValue = value;
        pos = semicolon + 1;
    }
    box->setCurrentIndex(selected >= 0 ? selected : 0);
    // Set on each call, so that a box disabled by an earlier FIXED text becomes usable again; the
    // last item read decides.
    box->setEnabled(lastValue != Fixed);
    return 0;
}

int WStrToQListWidget(QListWidget *list, const QString &mapping)
{
    for (const MappingItem &entry : mappingItems(mapping)) {
        if (isEmpty(entry))
            continue;
        // "TTY$abc" splits into TTY for Qt::UserRole and abc for the role after it.
        const QStringList parts = entry.value.split('$', Qt::SkipEmptyParts);
        if (parts.isEmpty())
            continue;  // nothing to store for such an item
        auto *item = new QListWidgetItem(entry.label);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        item->setData(Qt::UserRole, parts.first());
        if (parts.size() == 2 && parts.first() == "TTY")
            item->setData(Qt::UserRole + 1, parts.last());
        list->addItem(item);
    }
    return 0;
}

// --- a driver's single settings

QString readCurrentSetting(Nox::IUlvarBase *driver, const wchar_t *name)
{
    QVector<wchar_t> buffer;
    return settingText(driver, name, buffer);
}

QString readDescriptionOfCurrentSetting(Nox::IUlvarBase *driver, const wchar_t *name)
{
    QVector<wchar_t> buffer;
    const QString mapping = readSettingText(buffer, [driver, name](wchar_t *data, int size) {
        return driver->get_DeviceSingleSettingMapping(name, data, size);
    });
    const QString value = settingText(driver, name, buffer);
    QString label;
    if (!GetValueFromMappingKey(mapping, value, label))
        return QString();
    return label;
}

QString defaultDeviceName(Nox::IUlvarBase *driver)
{
    // Ports are told apart by the driver's label for them, not by the raw value. A model M on COM3
    // at 115200 becomes "M (COM3 115200)".
    const QString model = readDescriptionOfCurrentSetting(driver, L"Model");
    const QString port = readDescriptionOfCurrentSetting(driver, L"Port");
    if (port == QObject::tr("Файл устройства"))
        return QObject::tr("%1 (%2 %3)").arg(model, readCurrentSetting(driver, L"TTYSuffix"),
                                             readDescriptionOfCurrentSetting(driver, L"BaudRate"));
    if (port == QObject::tr("TCP/IP") || port == QObject::tr("UDP/IP"))
        return QObject::tr("%1 (%2:%3)").arg(model, readCurrentSetting(driver, L"IPAddress"),
                                             readCurrentSetting(driver, L"IPPort"));
    if (port.startsWith(QObject::tr("COM")))
        return QObject::tr("%1 (%2 %3)").arg(model, port, readDescriptionOfCurrentSetting(driver, L"BaudRate"));
    if (port == QObject::tr("Bluetooth"))
        return QObject::tr("%1 (%2)").arg(model, readCurrentSetting(driver, L"MACAddress"));
    if (port.startsWith(QObject::tr("USB:")))
        return QObject::tr("%1 (%2)").arg(model, port);
    return QDateTime::currentDateTime().toString(QObject::tr("yyyy.MM.dd HH:mm:ss.zzz"));
}
