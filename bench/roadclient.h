#pragma once
// The client's end of the road benchmarks: one control request per
// connection to the device server, one HTTP post to the operator program.

#include <QByteArray>

#include <functional>
#include <map>
#include <string>

// A loopback connection to `port` whose reads give up after a bound; -1 when refused.
int connectLoopback(quint16 port);
bool sendAll(int fd, const QByteArray &bytes);
// What the peer sends until it closes, or until `enough` says it is whole.
QByteArray receive(int fd, const std::function<bool(const QByteArray &)> &enough = {});

// "<ControlProtocol messageType=\"request\">" + element + "</ControlProtocol>".
QByteArray envelope(const QByteArray &element);
// One request on a fresh loopback connection, answered until the server closes it.
QByteArray exchangeOnce(quint16 port, const QByteArray &request);
// Task lines posted to the operator program's local HTTP interface; the whole reply.
QByteArray httpPost(quint16 port, const QByteArray &lines);
// An answer document with error id 0.
bool answeredWell(const QByteArray &answer);

// Reads "--name N" pairs into the counts named; false on an unknown name, a
// count that is not positive or a name without a count.
bool parseCounts(int argc, char **argv, const std::map<std::string, int *> &counts);
