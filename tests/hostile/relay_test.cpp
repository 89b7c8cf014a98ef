// The relay to the fiscal data operator end to end: the object the library
// hands out carries the register's relay over protocol version 3 to a fake
// operator server on loopback, and the register model keeps which documents it
// counts as delivered. A document is delivered only once the server's whole
// acknowledgement of it came back, exactly once, and the object's status
// commands keep working while the relay runs.
#include "fakeofdserver.h"
#include "hostileregister.h"
#include "objecttest.h"
#include "regnhex.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

using Answer = FakeOfdServer::Answer;
using Document = regnemu::RegisterModel::State::Relay::Document;

namespace {

constexpr uint32_t kFirstDocument = 41;
const regnemu::Bytes kBody(150, 0x5A);

// A loopback port nothing listens on.
int deadPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(s, reinterpret_cast<sockaddr *>(&address), size);
    ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &size);
    ::close(s);
    return ntohs(address.sin_port);
}

std::wstring endpoint(int port)
{
    return L"127.0.0.1:" + std::to_wstring(port);
}

struct Rig {
    FakeOfdServer server;
    const int dead = deadPort();
    HostileRegister reg{Wire::V3Tcp, kStorageModel,
                        {{L"OfdPort", L"PROTO"}, {L"OfdAllowedHosts", endpoint(server.port()) + L";" + endpoint(dead)}}};
    // Status calls made while the relay ran, and those that failed.
    int statusCalls = 0, statusFailures = 0;

    Rig() { sendTo("127.0.0.1", server.port()); }

    void sendTo(const std::string &host, int port)
    {
        reg.model.edit([&](regnemu::RegisterModel::State &s) {
            s.relay.host = host;
            s.relay.port = port;
        });
    }
    Document document(size_t index) { return reg.model.operatorDocuments().at(index); }
    bool sessionOver()
    {
        int current = 0;
        reg.model.edit([&](regnemu::RegisterModel::State &s) { current = s.relay.current; });
        return current < 0;
    }
    // Waits with the object's status read in every step: the relay shares its line.
    bool waitWithStatus(const std::function<bool()> &done)
    {
        return waitUntil([&] {
            ++statusCalls;
            statusFailures += reg.regn->GetCurrentStatus() != 0;
            return done();
        });
    }
    // What the object reads of the register's undelivered documents: their
    // count, or -1 when the read failed.
    int undelivered()
    {
        reg.regn->put_CommandBuffer(L"3A");
        if (reg.regn->RunFNCommand() != 0)
            return -1;
        const std::wstring bytes = Nox::Regn::Hex::fromSpaced(
            textOf([&](wchar_t *b, int n) { return reg.regn->get_AnswerBuffer(b, n); }), 0);
        return bytes.size() >= 2 ? int(bytes[0]) | int(bytes[1]) << 8 : -1;
    }
};

// One way the delivery fails, and how it is made.
struct Failure {
    const char *name;
    Answer answer;
    // Where the register is told to connect, from the rig.
    std::function<void(Rig &)> aim;
    bool reachesServer;
};

const Failure failures[] = {
    {"ServerDropsBeforeItAcknowledges", Answer::DropBeforeAck, [](Rig &) {}, true},
    {"AcknowledgementCutShortThenDropped", Answer::CutAck, [](Rig &) {}, true},
    {"AcknowledgementOfAnotherDocument", Answer::WrongAck, [](Rig &) {}, true},
    {"ConnectionRefused", Answer::Acknowledge, [](Rig &r) { r.sendTo("127.0.0.1", r.dead); }, false},
    {"PeerNotOnTheAllowedList", Answer::Acknowledge, [](Rig &r) { r.sendTo("localhost", r.server.port()); },
     false},
};

}  // namespace

TEST(OperatorRelay, AnAcknowledgedDocumentIsDeliveredOnceAndTheNextFollows)
{
    Rig rig;
    ASSERT_TRUE(rig.reg.enabled);
    rig.server.answerDocuments(Answer::Acknowledge);
    for (uint32_t n = 0; n < 3; ++n)
        rig.reg.model.storeDocument(kFirstDocument + n, kBody);
    ASSERT_TRUE(rig.waitWithStatus([&] { return rig.document(2).delivered; }));

    EXPECT_EQ(rig.server.acknowledged(), (std::vector<uint32_t>{41, 42, 43}));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(rig.document(i).sessions, 1) << i;
    EXPECT_EQ(rig.server.documents(), 3);
    EXPECT_EQ(rig.undelivered(), 0);
    EXPECT_EQ(rig.statusFailures, 0) << rig.statusCalls;
}

class FailedDelivery : public ::testing::TestWithParam<Failure>
{
};

TEST_P(FailedDelivery, TheDocumentStaysUndeliveredUntilTheServerAcknowledgesIt)
{
    const Failure &f = GetParam();
    Rig rig;
    ASSERT_TRUE(rig.reg.enabled);
    rig.server.answerDocuments(f.answer);
    f.aim(rig);
    rig.reg.model.storeDocument(kFirstDocument, kBody);
    ASSERT_TRUE(rig.waitWithStatus([&] { return rig.document(0).sessions == 1 && rig.sessionOver(); }));

    EXPECT_FALSE(rig.document(0).delivered);
    EXPECT_TRUE(rig.server.acknowledged().empty());
    EXPECT_EQ(rig.server.documents(), f.reachesServer ? 1 : 0);
    if (!f.reachesServer) {
        EXPECT_EQ(rig.server.accepted(), 0);
    }
    EXPECT_EQ(rig.undelivered(), 1);

    // The register tries again, this time to a server that answers.
    rig.server.answerDocuments(Answer::Acknowledge);
    rig.sendTo("127.0.0.1", rig.server.port());
    rig.reg.model.retryDelivery();
    ASSERT_TRUE(rig.waitWithStatus([&] { return rig.document(0).delivered; }));
    EXPECT_EQ(rig.document(0).sessions, 2);
    EXPECT_EQ(rig.server.acknowledged(), std::vector<uint32_t>{kFirstDocument});
    EXPECT_EQ(rig.undelivered(), 0);
    EXPECT_EQ(rig.statusFailures, 0) << rig.statusCalls;
}

INSTANTIATE_TEST_SUITE_P(OperatorRelay, FailedDelivery, ::testing::ValuesIn(failures),
                         [](const ::testing::TestParamInfo<Failure> &info) { return std::string(info.param.name); });

TEST(OperatorRelay, TheRegisterLineDroppedInTheMiddleOfADeliveryLosesNothing)
{
    Rig rig;
    ASSERT_TRUE(rig.reg.enabled);
    // The server holds its answer: the delivery is under way when the line drops.
    rig.reg.model.storeDocument(kFirstDocument, kBody);
    ASSERT_TRUE(rig.waitWithStatus([&] { return rig.server.received().size() >= kBody.size(); }));
    EXPECT_EQ(rig.undelivered(), 1);
    const int connections = rig.reg.lineConnections();
    rig.reg.dropLine();
    rig.server.answerDocuments(Answer::Acknowledge);

    // Calls may fail while the line is down, and work again once it is back.
    ASSERT_TRUE(waitUntil(
        [&] { return rig.reg.lineConnections() > connections && rig.reg.regn->GetCurrentStatus() == 0; }));
    EXPECT_FALSE(rig.document(0).delivered);
    EXPECT_TRUE(rig.server.acknowledged().empty());
    rig.statusFailures = 0;
    rig.reg.model.retryDelivery();
    ASSERT_TRUE(rig.waitWithStatus([&] { return rig.document(0).delivered; }));
    EXPECT_EQ(rig.server.acknowledged(), std::vector<uint32_t>{kFirstDocument});
    EXPECT_EQ(rig.undelivered(), 0);
    EXPECT_EQ(rig.statusFailures, 0) << rig.statusCalls;
}
