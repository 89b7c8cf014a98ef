/*
 * Holds the table of configuration texts with the outcome expected of each reader, and the
 * loopback address its TCP rows name. A test walks the rows, fills in the tty name and compares
 * one reader's behaviour with the fields meant for it. Rows are filled by position, so values must
 * keep the field order of ConfigText.
 */
#include "configtexts.h"

// Keep equal to the IPAddress literals below: the emulator listens here, while the plug-in reads
// the address from the text.
const char configTextRegisterAddress[] = "127.81.0.1";

const std::vector<ConfigText> &configTexts()
{
    using C = ConfigText;
    static const std::vector<ConfigText> texts = {
        {"no file", nullptr, "20000", false, C::Search, 0, "TTY", 1200, 2, true},
        {"empty file", "", "20000", false, C::Search, 0, "TTY", 1200, 2, true},
        {"tcpPort not a number", "<Pellora tcpPort=\"x\"/>", "0", false, C::Search, 0, "TTY", 1200, 2, true},
        // Only the presence of the flag counts. The address keeps the test on loopback.
        {"ssl=\"no\"", "<Pellora ssl=\"no\" listenAddress=\"127.0.0.1\"/>", "20000", true, C::Search, 0, "TTY", 1200,
         2, true},
        {"both IPAddress and portName",
         "<Pellora><connection IPAddress=\"127.81.0.1\" portName=\"%TTY%\"/></Pellora>", "20000", false, C::Serial,
         115200, "TCPIP", 115200, 2, false},
        {"boudrate 1200", "<Pellora><connection portName=\"%TTY%\" boudrate=\"1200\"/></Pellora>", "20000", false,
         C::Serial, 115200, "TTY", 1200, 2, false},
        {"listed speed", "<Pellora><connection portName=\"%TTY%\" boudrate=\"38400\"/></Pellora>", "20000", false,
         C::Serial, 38400, "TTY", 38400, 2, false},
        {"protocol \"3.0\"", "<Pellora><connection protocol=\"3.0\"/></Pellora>", "20000", false, C::Search, 0,
         "TTY", 1200, 1, true},
        {"IPAddress only", "<Pellora><connection IPAddress=\"127.81.0.1\"/></Pellora>", "20000", false, C::Tcp, 0,
         "TCPIP", 115200, 2, false},
    };
    return texts;
}
