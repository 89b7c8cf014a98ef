#pragma once

#include "abstractiodevice.h"
#include "cmdbuf.h"
#include "noxthread.h"
#include "optionallib.h"
#include "receivequeue.h"

// Types only: libbluetooth is opened at run time for the SDP search, never linked.
#include <bluetooth/bluetooth.h>
#include <bluetooth/rfcomm.h>
#include <bluetooth/sdp.h>
#include <bluetooth/sdp_lib.h>

#include <atomic>
#include <memory>
#include <string>

namespace Nox {
namespace Utils {

class BluezLibrary : public OptionalLibrary, public Singleton<BluezLibrary>
{
public:
    ~BluezLibrary() override;
    void load(const std::wstring &searchList) override;
    void loadMethods() override;
    void unloadMethods() override;

    sdp_session_t *sdpConnect(const bdaddr_t *local, const bdaddr_t *remote, uint32_t flags);
    uuid_t *sdpUUID128Create(uuid_t *uuid, const void *bytes);
    sdp_list_t *sdpListAppend(sdp_list_t *list, void *element);
    int sdpServiceSearchAttrReq(sdp_session_t *session, const sdp_list_t *search, sdp_attrreq_type_t type,
                                const sdp_list_t *attributes, sdp_list_t **response);
    int sdpGetAccessProtos(const sdp_record_t *record, sdp_list_t **protocols);
    int sdpGetProtoPort(const sdp_list_t *protocols, int protocol);
    // Deep: the lists the elements hold are freed first.
    void sdpListFree(sdp_list_t *list, sdp_free_func_t free, bool deep);
    int sdpClose(sdp_session_t *session);
    void sdpRecordFree(sdp_record_t *record);

private:
    friend class Singleton<BluezLibrary>;
    BluezLibrary();

    decltype(&sdp_connect) m_connect = nullptr;
    decltype(&sdp_uuid128_create) m_uuid128Create = nullptr;
    decltype(&sdp_list_append) m_listAppend = nullptr;
    decltype(&sdp_service_search_attr_req) m_searchAttrReq = nullptr;
    decltype(&sdp_get_access_protos) m_getAccessProtos = nullptr;
    decltype(&sdp_get_proto_port) m_getProtoPort = nullptr;
    decltype(&sdp_list_free) m_listFree = nullptr;
    decltype(&sdp_close) m_close = nullptr;
    decltype(&sdp_record_free) m_recordFree = nullptr;
};

}  // namespace Utils

namespace Ports {

class BluetoothPort : public AbstractIODevice
{
public:
    int clsid() const override { return Bluetooth; }
    static BluetoothPort *create();
};

// An RFCOMM stream socket; the channel is found once by SDP, else channel 1.
class BluetoothPortLinux : public BluetoothPort, public AbstractRoutine
{
public:
    BluetoothPortLinux();
    ~BluetoothPortLinux() override;
    BluetoothPortLinux(const BluetoothPortLinux &) = delete;
    BluetoothPortLinux &operator=(const BluetoothPortLinux &) = delete;

    int read(void *buffer, int n) override;
    int init(const Settings &settings) override;
    int open() override;
    int close() override;
    bool enabled() const override { return enabled_; }
    int setTimeouts(int total, int wait, int third) override;
    bool isConnectionLost() override { return linkLost_; }
    int write(const void *data, int n) override;
    void thread_routine() override;

    // The device address bytes of a text of six ":"-separated hex pairs, last pair first.
    static bool parseAddress(const std::string &text, bdaddr_t &address);

    static constexpr int kReadChunk = 256;
    static constexpr int kAttemptPauseMs = 200;
    static constexpr int kDefaultChannel = 1;

protected:
    // The socket calls, a seam for tests (this kernel may refuse Bluetooth sockets).
    virtual int createSocket();
    virtual int connectSocket(int fd, const sockaddr_rc &address);

private:
    int connect();
    void releaseLink();
    int findChannel(const bdaddr_t &address);

    std::atomic<int> socket_{-1};
    std::string address_;
    std::atomic<bool> enabled_{false};
    int readTimeout_ = 0;
    std::unique_ptr<AbstractThread> reader_;
    std::atomic<bool> linkLost_{false};
    ReceiveQueue queue_;
    int channel_ = -1;
};

}  // namespace Ports
}  // namespace Nox
