/* Script of the fake libusb: a device tree the tests build, and what the
 * library under test did with it. Resolved by the tests with dlsym. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void fakeusb_reset(void);
/* A device on a bus with its port chain ("2.3"; "" for a root hub); returns its id. */
int fakeusb_add_device(int bus, const char *chain, int vid, int pid, int bcd);
/* An interface with its class and endpoint addresses, all of one packet size. */
void fakeusb_add_interface(int device, int number, int cls, const uint8_t *endpoints, int count, int maxPacket);
void fakeusb_set_kernel_driver(int device, int interface, int active);
int fakeusb_kernel_driver(int device, int interface);
/* Every later call of the entry point returns this result (0 clears it). Names are
 * the entry points', plus "bulk_out" for OUT transfers. */
void fakeusb_fail(const char *entry, int result);
/* One bulk IN completion: the bytes delivered and the result. */
void fakeusb_push_in(int device, const uint8_t *data, int length, int result);
/* Completions pushed and not yet taken by a bulk IN transfer. */
int fakeusb_in_pending(int device);
/* Later bulk IN transfers fail with this result at once (0: back to normal). */
void fakeusb_unplug(int device, int result);
/* At most this many bytes move per bulk OUT transfer (0: no limit). */
void fakeusb_out_limit(int device, int bytes);
/* The bytes that bulk OUT transfers moved, oldest first; returns the count. */
int fakeusb_out_data(int device, uint8_t *buffer, int capacity);
/* One line per call that changes state: init, exit, open, close, detach, attach,
 * claim, release, reset, set_configuration, control, bulk_out, free_device_list,
 * free_config. */
const char *fakeusb_log(void);
void fakeusb_clear_log(void);
/* Contexts, lists, handles and configuration descriptors not yet given back. */
int fakeusb_outstanding(void);
/* Length and timeout of the last bulk IN transfer. */
int fakeusb_last_in_length(void);
int fakeusb_last_in_timeout(void);

#ifdef __cplusplus
}
#endif
