#pragma once

#include <QString>
#include <QtGlobal>

// A loopback TCP port for a server a test is about to start. It lies below
// the kernel's ephemeral range, so no outgoing connection takes it meanwhile,
// and it stays reserved for this process (a lock file) until it exits, so two
// tests running at once never get the same port.
quint16 freePort();

// A loopback address of its own, for a server that must listen on a fixed
// port (the Vaviza-M plug-in always dials 7778), or for one where nothing may
// listen: reserved for this process like the ports above, so runs of the
// suite side by side never meet there.
QString freeLoopbackAddress();

// Reserves a fixed port that a program under test binds by itself (a
// default) for this process until it exits, waiting while another test
// process holds it. Returns whether it got the port within the bound.
bool holdFixedPort(quint16 port);
