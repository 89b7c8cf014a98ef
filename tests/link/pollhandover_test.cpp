#include "linktest.h"

#include "porttcpip.h"
#include "serialport.h"

#include <atomic>
#include <future>
#include <type_traits>

using namespace Nox::Regn::Ovra;
using regnemu::Bytes;

// The poll thread's listen gives the line up to a caller's exchange as soon as
// one waits for it. The listen's reads are stretched far beyond the test's
// bounded wait, so only the hand-over can serve the exchange in time; pushed
// data around the exchange is delivered exactly once either way.

namespace {

// A port whose listen reads wait far longer than any test does.
template <class PortT>
class LongListenPort : public PortT
{
public:
    explicit LongListenPort(int listenMs) : listenMs_(listenMs) {}

    int setTimeouts(int total, int wait, int third) override
    {
        listening_ = stretch && total == listenMs_;
        return PortT::setTimeouts(listening_ ? kStretchedMs : total, wait, third);
    }
    int read(void *buffer, int n) override
    {
        const bool listen = listening_;
        listens_ += listen;
        const int r = PortT::read(buffer, n);
        listens_ -= listen;
        return r;
    }
    // Listen reads under way.
    int listens() const { return listens_; }

    static constexpr int kStretchedMs = 2 * kBoundedWaitMs;
    std::atomic<bool> stretch{true};

private:
    const int listenMs_;
    bool listening_ = false;
    std::atomic<int> listens_{0};
};

template <class P>
struct Exposed : Quick<P>
{
    static constexpr int listenMs() { return P::kListenMs; }
};

template <class LinkT>
struct PortFor;
template <>
struct PortFor<regnemu::PtyLink> {
    using type = LongListenPort<SerialPortPosix>;
};
template <>
struct PortFor<regnemu::TcpLink> {
    using type = LongListenPort<PortTcpIp>;
};

template <class P, class Emu, class LinkT>
struct HandOverRig
{
    HandOverRig()
    {
        Settings s = settingsFor(link);
        p.init(s);
        port = new typename PortFor<LinkT>::type(Exposed<P>::listenMs());
        port->init(s);
        p.Nox::Regn::ProtocolBase::setPort(port);
        if constexpr (std::is_base_of<Ovra30Transport, P>::value)
            p.Ovra30Transport::setPort(port);
        p.setScannerEventHandler(&scanner);
        p.open();
        p.setScannerMode(1);
    }
    // The stretched listen under way ends by the hand-over to one last exchange,
    // so stopping the poll thread waits for no stretched read.
    ~HandOverRig()
    {
        port->stretch = false;
        try {
            p.query(bytes({0x45}), 2000, 5);
        } catch (const Nox::Exception &) {
        }
        p.setScannerMode(0);
    }

    // A caller's exchange while a listen waits: served before the bound.
    void exchangeDuringListen(const char *when)
    {
        ASSERT_TRUE(waitUntil([&] { return port->listens() > 0; })) << when << ": no listen under way";
        auto answer = std::async(std::launch::async, [&] { return toBytes(p.query(bytes({0x45}), 2000, 5)); });
        const bool served = waitUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        ASSERT_TRUE(served) << when << ": the listen kept the line from the exchange";
        EXPECT_EQ(answer.get(), (Bytes{'U', 0x00, 0x45})) << when;
    }

    LinkT link;
    Emu emu{link};
    Exposed<P> p;
    typename PortFor<LinkT>::type *port = nullptr;
    RecordingScanner scanner;
};

template <class P, class Emu, class LinkT>
void listenHandsOverTheLine()
{
    HandOverRig<P, Emu, LinkT> rig;
    ASSERT_TRUE(rig.p.isPollRunning());
    ASSERT_NO_FATAL_FAILURE(rig.exchangeDuringListen("first"));

    // Data pushed while the poll thread listens again.
    ASSERT_TRUE(waitUntil([&] { return rig.port->listens() > 0; }));
    rig.emu.push({0xFE, 'a', 'b'});
    ASSERT_TRUE(waitUntil([&] { return rig.scanner.received() == Bytes{'a', 'b'}; }));

    // Data pushed just as an exchange starts: the listen or the exchange takes it, once.
    rig.emu.push({0xFE, 'c'});
    ASSERT_NO_FATAL_FAILURE(rig.exchangeDuringListen("around pushed data"));
    ASSERT_TRUE(waitUntil([&] { return rig.scanner.received() == Bytes{'a', 'b', 'c'}; }));

    // Another exchange and a listen after it bring nothing twice.
    ASSERT_NO_FATAL_FAILURE(rig.exchangeDuringListen("after pushed data"));
    ASSERT_TRUE(waitUntil([&] { return rig.port->listens() > 0; }));
    EXPECT_EQ(rig.scanner.received(), (Bytes{'a', 'b', 'c'}));
}

}

TEST(PollHandOver, Protocol2OverPty)
{
    listenHandsOverTheLine<Ovra20Protocol, regnemu::V2Emulator, regnemu::PtyLink>();
}

TEST(PollHandOver, Protocol2OverTcp)
{
    listenHandsOverTheLine<Ovra20Protocol, regnemu::V2Emulator, regnemu::TcpLink>();
}

TEST(PollHandOver, Protocol3OverPty)
{
    listenHandsOverTheLine<Ovra30Protocol, regnemu::V3Emulator, regnemu::PtyLink>();
}

TEST(PollHandOver, Protocol3OverTcp)
{
    listenHandsOverTheLine<Ovra30Protocol, regnemu::V3Emulator, regnemu::TcpLink>();
}
