#pragma once

#include <QtGlobal>

// A loopback TCP port for a server a test is about to start. It lies below
// the kernel's ephemeral range, so no outgoing connection takes it meanwhile,
// and it stays reserved for this process (a lock file) until it exits, so two
// tests running at once never get the same port.
quint16 freePort();

// Reserves a fixed port that a program under test binds by itself (a
// default) for this process until it exits, waiting while another test
// process holds it. Returns whether it got the port within the bound.
bool holdFixedPort(quint16 port);
