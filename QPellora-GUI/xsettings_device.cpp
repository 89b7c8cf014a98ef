// The device page of the settings window: register model, serial line or
// address, and the device server's configuration file made from them.
#include "xsettings.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QMessageBox>

#include <sys/stat.h>

#include "pelloraconfigwriter.h"
#include "qfixedpaths.h"
#include "ui_xsettings.h"

namespace {

// The model number travels as the combo box item's data and ends up in the configuration, so rows
// after the first can be reordered freely.
struct ModelRow {
    int model;
    const char *caption; // null: named after its number
};

// "Auto" has to stay the first row: index 0 turns the address field off, and a stored model that
// is not listed falls back to it.
const ModelRow modelRows[] = {
    {PelloraConfigWriter::autoModel, "Auto"},
    {0, "ФР Вавиза-М, RT Elekon..  (встроенный драйвер)"},
    {1, "ФР Вавиза-М, RT Elekon..  (драйвер Вавиза-М. Windows только)"},
    {30, nullptr}, {31, nullptr}, {32, nullptr}, {35, nullptr}, {47, nullptr}, {51, nullptr}, {52, nullptr},
    {53, nullptr}, {54, nullptr}, {57, nullptr}, {61, nullptr}, {62, nullptr}, {63, nullptr}, {64, nullptr},
    {65, nullptr}, {67, nullptr}, {68, nullptr}, {69, nullptr}, {71, nullptr}, {72, nullptr}, {73, nullptr},
    {74, nullptr}, {75, nullptr}, {77, nullptr}, {78, nullptr},
};

// kkmSpeedId stores the row index, so the order is part of the settings file.
const struct {
    const char *caption;
    int speed;
} speedRows[] = {{"Auto", 0}, {"115200", 115200}, {"4800", 4800}, {"38400", 38400}, {"57600", 57600}, {"1200", 1200}};

constexpr int serialCandidatesPerKind = 20;
// The file is a few hundred bytes; whatever else lies there is not read whole.
constexpr qint64 maxShownConfigBytes = 64 * 1024;

const char noConfigText[] = "Файл конфигурации отсутствует. Настройка производится в автоматическом режиме.";
const char autoSearchText[] = "Включен автоматический поиск ККМ. Файл конфигурации отсутствует.";
const char notAppliedText[] = "Не удалось автоматически применить конфигурацию. Кассовый сервер расположен, скорее "
                              "всего, на другом ПК. Перенесите конфигурацию вручную.";
const char appliedText[] = "Конфигурация применена. Кассовый сервер перезапущен.";

// Listed without opening: opening a tty can reset what hangs on it.
bool isCharacterDevice(const QString &path)
{
    struct stat info;
    // stat() follows symbolic links and fails for a missing path, so absent devices count as
    // false.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
}

} // namespace

void XSettings::fillKkmConfigPage()
{
    const OSettings stored;

    for (const ModelRow &row : modelRows) {
        const QString caption = row.caption ? QString::fromUtf8(row.caption) : QStringLiteral("ФР модель %1").arg(row.model);
        ui->cbKkmModel->addItem(caption, row.model);
    }
    // findData() returns -1 for a model that is not in the table.
    const int modelRow = ui->cbKkmModel->findData(stored.kkmModelId);
    ui->cbKkmModel->setCurrentIndex(modelRow < 0 ? 0 : modelRow);
    ui->leIPAddress->setEnabled(true);

    fillPortList();
    // Set as text rather than by index, so a stored port is shown even when its device is not
    // plugged in now.
    ui->cbSerialPort->setEditText(stored.kkmPortName);

    for (const auto &row : speedRows)
        ui->cbKkmBoudrate->addItem(QLatin1String(row.caption), row.speed);
    // The stored value is a row index, not a speed: with six rows 0 to 5 are valid, and anything
    // else selects "Auto".
    const bool knownSpeed = stored.kkmSpeedId >= 0 && stored.kkmSpeedId < ui->cbKkmBoudrate->count();
    ui->cbKkmBoudrate->setCurrentIndex(knownSpeed ? stored.kkmSpeedId : 0);

    // Runs on_leIPAddress_textChanged(), so a stored address also disables the port and speed
    // boxes.
    ui->leIPAddress->setText(stored.kkmIPAddress);

    QFile config(QFixedPaths::standardServerConfigPath());
    if (!config.open(QIODevice::ReadOnly)) {
        qCritical().noquote() << "void XSettings::fillKkmConfigPage()"
                              << "Не могу прочитать файл-конфиг. Не хватает прав или конфиг отсутствует";
        return;
    }
    const QByteArray bytes = config.read(maxShownConfigBytes);
    // The text ends at the first zero byte, so binary content after it is not shown.
    const int nul = bytes.indexOf('\0');
    const QString text = QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
    ui->teKkmConfig->setPlainText(text.isEmpty() ? QString::fromUtf8(noConfigText) : text);
}

// Tries ttyUSB0, ttyACM0, ttyUSB1 and so on up to number 19, and lists those that exist as
// character devices. The entries carry the bare name without "/dev/", the same form that is stored
// as the port name.
void XSettings::fillPortList()
{
    ui->cbSerialPort->addItem(QStringLiteral("Auto"), QString());
    for (int number = 0; number < serialCandidatesPerKind; ++number) {
        for (const char *kind : {"ttyUSB", "ttyACM"}) {
            const QString name = QLatin1String(kind) + QString::number(number);
            const QString path = QFixedPaths::rooted(QStringLiteral("/dev/") + name);
            if (!isCharacterDevice(path))
                continue;
            qCritical().noquote() << "Need scan: " + path;
            ui->cbSerialPort->addItem(name);
        }
    }
}

void XSettings::on_cbKkmModel_currentIndexChanged(int index)
{
    ui->leIPAddress->setEnabled(index != 0);
}

void XSettings::on_leIPAddress_textChanged(const QString &text)
{
    // An address takes precedence over the serial line. The first typed character already disables
    // both boxes, and emptying the field enables them again.
    ui->cbSerialPort->setEnabled(text.isEmpty());
    ui->cbKkmBoudrate->setEnabled(text.isEmpty());
}

// Works in a strict order: collect the controls, check the port name, store the settings, show the
// composed text, then write or remove the file, and ask for the restart last. The server thus
// restarts with the new file already in place.
void XSettings::on_btnApplyConfig_clicked()
{
    const QVariant modelData = ui->cbKkmModel->currentData();
    PelloraConfigWriter::Connection connection;
    connection.model = modelData.isValid() ? modelData.toInt() : 0;
    connection.serverPort = ui->sbPort->value();
    connection.address = ui->leIPAddress->text();
    connection.portText = ui->cbSerialPort->currentText();
    connection.speed = ui->cbKkmBoudrate->currentData().toInt();
    const QString path = QFixedPaths::standardServerConfigPath();
    // Has to be read before the file is replaced below, because the new text is composed from this
    // connection alone and the old address would be lost.
    connection.listenAddress = PelloraConfigWriter::existingListenAddress(path);

    // A port text goes into the file and on to the plug-in's open call.
    if (connection.model != PelloraConfigWriter::autoModel && PelloraConfigWriter::writesPortName(connection)
        && !PelloraConfigWriter::isPlainDeviceName(connection.portText)) {
        // Refused before anything is stored, so the settings and the file both stay as they were.
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Неверное имя порта: %1").arg(connection.portText));
        return;
    }

    settings_->kkmModelId = connection.model;
    settings_->kkmPortName = connection.portText;
    settings_->kkmSpeedId = ui->cbKkmBoudrate->currentIndex();
    settings_->kkmIPAddress = connection.address;
    // Stored before the file is touched: if writing fails, the choice is kept and the composed
    // text stays on the page to be copied by hand. Pending edits of the other pages are stored
    // too.
    settings_->writeSettings();

    const QString text = PelloraConfigWriter::compose(connection);
    qDebug().noquote() << "\n" + text;
    ui->teKkmConfig->setPlainText(text);

    // Automatic search means having no configuration file at all. The port, speed and address just
    // stored are reset as well and written a second time, so no old connection data remains beside
    // the "Auto" model.
    if (connection.model == PelloraConfigWriter::autoModel) {
        if (!PelloraConfigWriter::remove(path))
            qCritical().noquote() << "Не могу удалить файл-конфиг " + path;
        ui->teKkmConfig->setPlainText(QString::fromUtf8(autoSearchText));
        settings_->kkmModelId = PelloraConfigWriter::autoModel;
        settings_->kkmPortName = QStringLiteral("Auto");
        settings_->kkmSpeedId = 0;
        settings_->kkmIPAddress.clear();
        settings_->writeSettings();
    } else if (!PelloraConfigWriter::write(path, text)) {
        qCritical().noquote() << "void XSettings::on_btnApplyConfig_clicked()"
                              << "Не могу применить файл-конфиг. Ошибка записи. Не хватает прав";
        emit sigShowInfoMessage(QString::fromUtf8(notAppliedText));
        // Leaves without asking for a restart, since the server's file has not been replaced.
        return;
    }
    emit sigRestartPellora();
    emit sigShowInfoMessage(QString::fromUtf8(appliedText));
}
