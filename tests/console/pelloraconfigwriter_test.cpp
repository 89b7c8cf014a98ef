/*
 * Checks the XML configuration text that PelloraConfigWriter composes from a Connection, and the
 * file operations around it. Composing is compared with complete expected texts, while the
 * protocol, the plugin and the device name rule are also asked for directly, value by value. The
 * last test takes one file through its life in a temporary folder: absent, written, read for its
 * listen address, replaced, removed. No device or server is needed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "pelloraconfigwriter.h"

namespace {

using Connection = PelloraConfigWriter::Connection;

// Builds the input of one case. The server port is fixed at 20000, which is why every expected
// text carries tcpPort="20000"; listenAddress is left for the caller to set.
Connection connection(int model, const QString &address, const QString &port, int speed)
{
    Connection c;
    c.model = model;
    c.serverPort = 20000;
    c.address = address;
    c.portText = port;
    c.speed = speed;
    return c;
}

// The texts are compared whole, so blanks and line ends count too, including the two extra blanks
// before protocol when a boudrate line precedes it. Speed 0 leaves out boudrate, and a port that
// is empty, blank or "auto" in any case leaves out portName. The two are independent: blanks with
// speed 4800 still give a boudrate line. In the last case "%5" has to survive as it is, which it
// would not if values were put in one after the other and a later one looked for its placeholder.
TEST(ConfigWriter, GoldenTexts)
{
    Connection listening = connection(30, QString(), "ttyUSB0", 115200);
    listening.listenAddress = "0.0.0.0";
    const struct {
        const char *what;
        Connection input;
        const char *text;
    } cases[] = {
        {"serial line with a speed", connection(30, QString(), "ttyUSB0", 115200),
         "<Pellora   tcpPort=\"20000\"> \n"
         "   <connection    pluginLibrary=\"libplugin_ovra54_qpellora.so\" \n"
         "                  portName=\"ttyUSB0\" \n"
         "                  boudrate=\"115200\" \n"
         "                    protocol=\"2\" \n"
         "                  model=\"30\" \n"
         "    />  \n"
         " </Pellora>"},
        {"speed Auto", connection(0, QString(), "ttyACM1", 0),
         "<Pellora   tcpPort=\"20000\"> \n"
         "   <connection    pluginLibrary=\"libplugin_vaviza_qpellora.so\" \n"
         "                  portName=\"ttyACM1\" \n"
         "                  protocol=\"2\" \n"
         "                  model=\"0\" \n"
         "    />  \n"
         " </Pellora>"},
        {"an address hides port and speed", connection(57, "127.0.0.5", "ttyUSB0", 115200),
         "<Pellora   tcpPort=\"20000\"> \n"
         "   <connection    pluginLibrary=\"libplugin_ovra54_qpellora.so\" \n"
         "                  IPAddress=\"127.0.0.5\" \n"
         "                  protocol=\"3\" \n"
         "                  model=\"57\" \n"
         "    />  \n"
         " </Pellora>"},
        {"a port of blanks only", connection(35, QString(), "   ", 4800),
         "<Pellora   tcpPort=\"20000\"> \n"
         "   <connection    pluginLibrary=\"libplugin_ovra54_qpellora.so\" \n"
         "                  boudrate=\"4800\" \n"
         "                    protocol=\"2\" \n"
         "                  model=\"35\" \n"
         "    />  \n"
         " </Pellora>"},
        {"port Auto in any case, model 78", connection(78, QString(), "aUTO", 0),
         "<Pellora   tcpPort=\"20000\"> \n"
         "   <connection    pluginLibrary=\"libplugin_ovra54_qpellora.so\" \n"
         "                  protocol=\"3\" \n"
         "                  model=\"78\" \n"
         "    />  \n"
         " </Pellora>"},
        {"listenAddress of the replaced file kept", listening,
         "<Pellora   tcpPort=\"20000\" listenAddress=\"0.0.0.0\"> \n"
         "   <connection    pluginLibrary=\"libplugin_ovra54_qpellora.so\" \n"
         "                  portName=\"ttyUSB0\" \n"
         "                  boudrate=\"115200\" \n"
         "                    protocol=\"2\" \n"
         "                  model=\"30\" \n"
         "    />  \n"
         " </Pellora>"},
        {"values filled once and escaped", connection(30, "%5\"/><x a=\"&", QString(), 0),
         "<Pellora   tcpPort=\"20000\"> \n"
         "   <connection    pluginLibrary=\"libplugin_ovra54_qpellora.so\" \n"
         "                  IPAddress=\"%5&quot;/&gt;&lt;x a=&quot;&amp;\" \n"
         "                  protocol=\"2\" \n"
         "                  model=\"30\" \n"
         "    />  \n"
         " </Pellora>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PelloraConfigWriter::compose(c.input).toStdString(), c.text) << c.what;
}

TEST(ConfigWriter, ProtocolIsTheModelsOwn)
{
    // The protocol follows no range of model numbers: 71 gives 2, 72 gives 3 and 73 gives 2 again.
    // The plugin differs between models 0 and 1 and the others listed here.
    const struct {
        int model;
        int protocol;
        const char *plugin;
    } cases[] = {
        {0, 2, "libplugin_vaviza_qpellora.so"},  {1, 2, "libplugin_vaviza_qpellora.so"},
        {30, 2, "libplugin_ovra54_qpellora.so"}, {54, 2, "libplugin_ovra54_qpellora.so"},
        {57, 3, "libplugin_ovra54_qpellora.so"}, {69, 3, "libplugin_ovra54_qpellora.so"},
        {71, 2, "libplugin_ovra54_qpellora.so"}, {72, 3, "libplugin_ovra54_qpellora.so"},
        {73, 2, "libplugin_ovra54_qpellora.so"}, {78, 3, "libplugin_ovra54_qpellora.so"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PelloraConfigWriter::protocolFor(c.model), c.protocol) << c.model;
        EXPECT_EQ(PelloraConfigWriter::pluginFor(c.model), c.plugin) << c.model;
    }
}

TEST(ConfigWriter, PlainDeviceNames)
{
    for (const char *name : {"ttyUSB0", "ttyACM19", "rfcomm_0", "tty-x"})
        EXPECT_TRUE(PelloraConfigWriter::isPlainDeviceName(name)) << name;
    // Refused are the empty name, blanks, path separators, the percent sign, quotes and letters
    // outside ASCII; digits, underscore and hyphen pass in the loop above.
    for (const char *name : {"", " ttyUSB0", "../sda", "pts/3", "tty%2", "ttyUSB0\"", "порт"})
        EXPECT_FALSE(PelloraConfigWriter::isPlainDeviceName(QString::fromUtf8(name))) << name;
}

TEST(ConfigWriter, WritesReplacesReadsListenAddressAndDeletes)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath("qpellora.cfg.xml");
    EXPECT_EQ(PelloraConfigWriter::existingListenAddress(path), "");
    // Here listenAddress stands before tcpPort, the reverse of what compose() writes, so reading
    // it back must not depend on the order of the attributes.
    ASSERT_TRUE(PelloraConfigWriter::write(path, "<Pellora listenAddress=\"10.0.0.1\" tcpPort=\"1\">"
                                                 "<connection portName=\"ttyUSB0\"/></Pellora>"));
    EXPECT_EQ(PelloraConfigWriter::existingListenAddress(path), "10.0.0.1");
    // The new text is shorter than the old one, so a file that was overwritten without being cut
    // would show a leftover tail in the readAll() below.
    ASSERT_TRUE(PelloraConfigWriter::write(path, "<Pellora/>"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "<Pellora/>");
    file.close();
    EXPECT_TRUE(PelloraConfigWriter::remove(path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(PelloraConfigWriter::remove(path)) << "a missing file is no error";

    // A folder under the target name makes the write fail for any user, even one whom file
    // permissions would not stop.
    QDir(dir.path()).mkdir("blocked.cfg.xml");
    EXPECT_FALSE(PelloraConfigWriter::write(dir.filePath("blocked.cfg.xml"), "<Pellora/>"));
}

} // namespace
