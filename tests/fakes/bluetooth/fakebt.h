/* Script of the fake libbluetooth's SDP search, resolved by the tests with dlsym. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

void fakebt_reset(void);
/* sdp_connect answers no session. */
void fakebt_refuse_session(int refuse);
/* The result of sdp_service_search_attr_req. */
void fakebt_search_result(int result);
/* One service record of the answer: with or without access protocols, and the
 * RFCOMM channel those name. */
void fakebt_add_record(int hasProtocols, int channel);
/* One line per call: "connect <local> <remote> <flags>", "uuid <hex>",
 * "search <type> <attribute range>", "close". */
const char *fakebt_log(void);
/* Lists, records and sessions not yet given back. */
int fakebt_outstanding(void);

#ifdef __cplusplus
}
#endif
