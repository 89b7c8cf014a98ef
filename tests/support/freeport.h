#pragma once

#include <QtGlobal>

// A loopback TCP port for a server a test is about to start. It lies below
// the kernel's ephemeral range, so no outgoing connection takes it meanwhile,
// and it stays reserved for this process (a lock file) until it exits, so two
// tests running at once never get the same port.
quint16 freePort();
