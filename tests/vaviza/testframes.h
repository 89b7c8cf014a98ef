#pragma once
// Small helpers of the plug-in's tests.

#include <QByteArray>
#include <cctype>
#include <string>

// STX, LEN, the body, XOR of LEN and the body: a frame as the register reads
// and writes it, built here on its own so that it checks the plug-in's.
inline QByteArray framed(const QByteArray &body)
{
    QByteArray f(1, char(body.size()));
    f += body;
    char x = 0;
    for (char c : f)
        x ^= c;
    return QByteArray(1, '\x02') + f + x;
}

// A readable case name as GoogleTest accepts it.
inline std::string caseName(const char *text)
{
    std::string name;
    for (const char *p = text; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}
