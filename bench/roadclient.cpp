/*
 * Speaks to the benchmarked servers over blocking loopback sockets. Both exchanges follow one
 * path: connect, send everything, collect the reply, close the descriptor. The device exchange
 * reads until the peer closes, while the HTTP one also stops once the declared body length is in.
 * Failures come back as empty or partial bytes, so the caller has to judge the answer itself.
 */
#include "roadclient.h"

#include <QRegularExpression>
#include <QString>

#include <cstdlib>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// A peer that never answers ends the figure, not the run.
constexpr int ReplyBoundSeconds = 120;

} // namespace

QByteArray envelope(const QByteArray &element)
{
    return "<ControlProtocol messageType=\"request\">" + element + "</ControlProtocol>";
}

int connectLoopback(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The bound covers each single wait for data, not the whole reply: a peer that keeps trickling
    // bytes can take longer.
    const timeval bound{ReplyBoundSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

bool sendAll(int fd, const QByteArray &bytes)
{
    for (qint64 done = 0; done < bytes.size();) {
        // One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
        // peer into an error return instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// What the peer sends until it closes, or until `enough` says it is whole.
QByteArray receive(int fd, const std::function<bool(const QByteArray &)> &enough)
{
    QByteArray got;
    char buffer[4096];
    while (!(enough && enough(got))) {
        // A close, an error and a timeout all end the loop alike, and what arrived before is still
        // returned.
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        got.append(buffer, int(n));
    }
    return got;
}

// One request on a fresh connection, answered until the server closes it.
QByteArray exchangeOnce(quint16 port, const QByteArray &request)
{
    const int fd = connectLoopback(port);
    if (fd < 0)
        return QByteArray();
    QByteArray answer;
    if (sendAll(fd, request))
        answer = receive(fd);
    ::close(fd);
    return answer;
}

QByteArray httpPost(quint16 port, const QByteArray &lines)
{
    const QByteArray body = "data=" + lines.toPercentEncoding();
    const QByteArray request = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    const int fd = connectLoopback(port);
    if (fd < 0)
        return QByteArray();
    QByteArray reply;
    if (sendAll(fd, request)) {
        reply = receive(fd, [](const QByteArray &b) {
            const int head = b.indexOf("\r\n\r\n");
            if (head < 0)
                return false;
            const int at = b.toLower().indexOf("content-length:");
            // 15 is the length of "content-length:" and 4 that of the blank line's bytes. With
            // head at 40 and a declared length of 5, the reply is whole from 49 bytes on.
            return at >= 0 && at < head
                && b.size() - head - 4 >= b.mid(at + 15, b.indexOf("\r\n", at) - at - 15).trimmed().toInt();
        });
    }
    ::close(fd);
    return reply;
}

bool answeredWell(const QByteArray &answer)
{
    // The space required before id keeps an attribute such as uid="0" from matching, and the
    // closing quote rules out longer values.
    static const QRegularExpression success(QStringLiteral("<error[^>]*\\sid=\"0\""));
    return success.match(QString::fromUtf8(answer)).hasMatch();
}

bool parseCounts(int argc, char **argv, const std::map<std::string, int *> &counts)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const int value = std::atoi(argv[i + 1]);
        const auto named = counts.find(argv[i]);
        if (value <= 0 || named == counts.end())
            return false;
        *named->second = value;
    }
    // The count includes the program name, so complete pairs leave it odd: "--repeat 5" gives 3, a
    // lone trailing name gives an even number and fails.
    return argc % 2 == 1;
}
