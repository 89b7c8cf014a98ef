// A libbluetooth stand-in for the SDP search of the Bluetooth port.
#include "fakebt.h"

#include <bluetooth/bluetooth.h>
#include <bluetooth/rfcomm.h>
#include <bluetooth/sdp.h>
#include <bluetooth/sdp_lib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// Guards the script, the log and the counter below. It is not recursive, so code that holds it
// must not call another function that locks it.
std::mutex mutex;
bool refuse = false;
int searchResult = 0;
// One entry per record: whether it has access protocols, and its channel. The position here
// becomes the record's handle.
std::vector<std::pair<bool, int>> records;
std::string callLog;
std::string logCopy;
// Sessions, records and list nodes add one when allocated and take one off when freed, so a search
// that gives everything back ends at zero.
int outstanding = 0;

// bdaddr_t stores the lowest byte first, so printing starts at b[5] to give the usual written
// order.
std::string address(const bdaddr_t *a)
{
    char text[32];
    snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", a->b[5], a->b[4], a->b[3], a->b[2], a->b[1],
             a->b[0]);
    return text;
}

// Changes the counter without locking; the caller must already hold the mutex.
sdp_list_t *node(void *data)
{
    sdp_list_t *n = static_cast<sdp_list_t *>(calloc(1, sizeof(sdp_list_t)));
    n->data = data;
    ++outstanding;
    return n;
}

}  // namespace

extern "C" {

void fakebt_reset(void)
{
    std::lock_guard<std::mutex> lock(mutex);
    refuse = false;
    searchResult = 0;
    records.clear();
    callLog.clear();
    // Clears the count without freeing anything, so blocks from before a reset should be given
    // back first.
    outstanding = 0;
}

void fakebt_refuse_session(int value)
{
    std::lock_guard<std::mutex> lock(mutex);
    refuse = value != 0;
}

void fakebt_search_result(int result)
{
    std::lock_guard<std::mutex> lock(mutex);
    searchResult = result;
}

void fakebt_add_record(int hasProtocols, int channel)
{
    std::lock_guard<std::mutex> lock(mutex);
    records.emplace_back(hasProtocols != 0, channel);
}

const char *fakebt_log(void)
{
    std::lock_guard<std::mutex> lock(mutex);
    // The copy keeps the returned text valid while later calls extend the log, but the next
    // fakebt_log() replaces it.
    logCopy = callLog;
    return logCopy.c_str();
}

int fakebt_outstanding(void)
{
    std::lock_guard<std::mutex> lock(mutex);
    return outstanding;
}

sdp_session_t *sdp_connect(const bdaddr_t *local, const bdaddr_t *remote, uint32_t flags)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Logged before the refusal is checked, so refused attempts appear too.
    callLog += "connect " + address(local) + " " + address(remote) + " " + std::to_string(flags) + "\n";
    if (refuse)
        return nullptr;
    ++outstanding;
    return static_cast<sdp_session_t *>(calloc(1, sizeof(sdp_session_t)));
}

uuid_t *sdp_uuid128_create(uuid_t *uuid, const void *data)
{
    std::lock_guard<std::mutex> lock(mutex);
    std::memset(uuid, 0, sizeof *uuid);
    uuid->type = SDP_UUID128;
    std::memcpy(&uuid->value.uuid128, data, 16);
    char hex[40] = {};
    // Each byte writes two digits and a terminator that the next byte overwrites; the last
    // terminator lands at index 32 of 40.
    for (int i = 0; i < 16; ++i)
        snprintf(hex + 2 * i, 3, "%02X", static_cast<const uint8_t *>(data)[i]);
    callLog += std::string("uuid ") + hex + "\n";
    return uuid;
}

sdp_list_t *sdp_list_append(sdp_list_t *list, void *data)
{
    std::lock_guard<std::mutex> lock(mutex);
    sdp_list_t *n = node(data);
    // For an empty list the new node is the head, so the caller must keep the returned pointer.
    if (!list)
        return n;
    sdp_list_t *last = list;
    while (last->next)
        last = last->next;
    last->next = n;
    return list;
}

void sdp_list_free(sdp_list_t *list, sdp_free_func_t f)
{
    while (list) {
        sdp_list_t *next = list->next;
        // Called without the mutex held, because a callback such as sdp_record_free locks it
        // itself and would otherwise deadlock.
        if (f)
            f(list->data);
        free(list);
        {
            std::lock_guard<std::mutex> lock(mutex);
            --outstanding;
        }
        list = next;
    }
}

int sdp_service_search_attr_req(sdp_session_t *, const sdp_list_t *search, sdp_attrreq_type_t type,
                                const sdp_list_t *attributes, sdp_list_t **response)
{
    std::lock_guard<std::mutex> lock(mutex);
    const uuid_t *uuid = search ? static_cast<const uuid_t *>(search->data) : nullptr;
    // The log shows just the first attribute entry, read as a 32-bit range: 0x0000FFFF is written
    // as 0000FFFF.
    const uint32_t range = attributes ? *static_cast<const uint32_t *>(attributes->data) : 0;
    char line[96];
    snprintf(line, sizeof line, "search %d %08X %s\n", int(type), range,
             uuid && uuid->type == SDP_UUID128 ? "uuid128" : "?");
    callLog += line;
    *response = nullptr;
    // The response is already null here, so a failed search leaves no list to free.
    if (searchResult != 0)
        return searchResult;
    sdp_list_t *last = nullptr;
    for (size_t i = 0; i < records.size(); ++i) {
        sdp_record_t *record = static_cast<sdp_record_t *>(calloc(1, sizeof(sdp_record_t)));
        // Lets sdp_get_access_protos find the scripted entry again from the record alone.
        record->handle = uint32_t(i);
        ++outstanding;
        // The node is counted apart from its record, so two scripted records add four to the
        // counter.
        sdp_list_t *n = node(record);
        if (last)
            last->next = n;
        else
            *response = n;
        last = n;
    }
    return 0;
}

// Builds two nodes, an outer one whose data is the inner one. The inner data pointer holds the
// channel number itself, not an address, so it must not be freed or followed. Both nodes count as
// outstanding until the caller frees them.
int sdp_get_access_protos(const sdp_record_t *record, sdp_list_t **protocols)
{
    std::lock_guard<std::mutex> lock(mutex);
    const std::pair<bool, int> &r = records.at(record->handle);
    if (!r.first)
        return -1;
    // A list of protocol sequences; the one sequence carries the channel.
    sdp_list_t *sequence = node(reinterpret_cast<void *>(intptr_t(r.second)));
    *protocols = node(sequence);
    return 0;
}

int sdp_get_proto_port(const sdp_list_t *protocols, int protocol)
{
    if (protocol != RFCOMM_UUID || !protocols || !protocols->data)
        return 0;
    // Looks at the first sequence and turns its data pointer back into the number, so a scripted
    // channel 5 comes back as 5.
    const sdp_list_t *sequence = static_cast<const sdp_list_t *>(protocols->data);
    return int(reinterpret_cast<intptr_t>(sequence->data));
}

int sdp_close(sdp_session_t *session)
{
    std::lock_guard<std::mutex> lock(mutex);
    callLog += "close\n";
    free(session);
    --outstanding;
    return 0;
}

#ifndef FAKEBT_WITHOUT_RECORD_FREE
// Frees the record but not the list node that pointed to it; sdp_list_free gives that back.
void sdp_record_free(sdp_record_t *record)
{
    std::lock_guard<std::mutex> lock(mutex);
    free(record);
    --outstanding;
}
#endif

}  // extern "C"
