#pragma once
// The device server's configuration file as the settings window writes it:
// the text for a chosen register connection, and writing or deleting the file.
// No widgets: the window hands over what its controls show.

#include <QString>

class PelloraConfigWriter
{
public:
    // Model number of the "Auto" row: no file, the server searches itself.
    static constexpr int autoModel = -1;

    struct Connection {
        int model = autoModel;
        int serverPort = 20000;
        QString address;   // register's IPv4 address; wins over the serial line
        QString portText;  // serial device name without "/dev/", "Auto" or empty
        int speed = 0;     // 0: "Auto", no speed written
        QString listenAddress; // kept from the file being replaced, if it had one
    };

    static QString pluginFor(int model);
    // The model's own link protocol version (2 or 3).
    static int protocolFor(int model);

    // True when the text would go into the file as a serial device name.
    static bool writesPortName(const Connection &connection);
    // A serial device name: letters, digits, "_" and "-" only.
    static bool isPlainDeviceName(const QString &text);

    static QString compose(const Connection &connection);

    // listenAddress of the file at `path`, empty when it has none.
    static QString existingListenAddress(const QString &path);

    // Replaces the file's content with `text` (UTF-8); false when it cannot.
    static bool write(const QString &path, const QString &text);
    // Deletes the file; a missing file is no error.
    static bool remove(const QString &path);
};
