#ifndef CREGN_H
#define CREGN_H

/* The driver library's C functions: one per operation of the driver object,
 * named as the operation, the object's handle first, then the operation's
 * arguments unchanged. Texts are zero-terminated wide-character strings.
 *
 * The handle is the pointer CreateRegnInterface returns. Only a null handle is
 * refused (-1, nothing done); a handle that is not null is taken to be a live
 * object: the library keeps no table of handles, so a released one is not
 * detected. Calls on one handle come from one thread at a time.
 *
 * Every function returns the operation's result: 0 or -1, for text getters the
 * size the whole text needs (terminator included), for ShowProperties the
 * dialog's result; -1 also when the operation fails in a way it could not report
 * itself. The result code of the last operation is read with get_ResultCode. */

#include <wchar.h>

#include "cregnfunctions.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CREGN_EXPORT __attribute__((visibility("default")))

/* Receives the register's scanner bytes, valid only during the call, on the
 * thread running the driver operation that met them. */
typedef void (*RegnScannerFunction)(const unsigned char *data, int length);

#define CREGN_DECLARE_COMMAND(name) CREGN_EXPORT int name(void *handle);
#define CREGN_DECLARE_RENAMED(name, operation) CREGN_EXPORT int name(void *handle);
#define CREGN_DECLARE_INT_GETTER(name) CREGN_EXPORT int name(void *handle, int *value);
#define CREGN_DECLARE_DOUBLE_GETTER(name) CREGN_EXPORT int name(void *handle, double *value);
#define CREGN_DECLARE_TEXT_GETTER(name) CREGN_EXPORT int name(void *handle, wchar_t *buffer, int size);
#define CREGN_DECLARE_POINTER_GETTER(name) CREGN_EXPORT int name(void *handle, void **value);
#define CREGN_DECLARE_DATETIME_GETTER(name) CREGN_EXPORT int name(void *handle, int *first, int *second, int *third);
#define CREGN_DECLARE_INT_PUTTER(name) CREGN_EXPORT int name(void *handle, int value);
#define CREGN_DECLARE_DOUBLE_PUTTER(name) CREGN_EXPORT int name(void *handle, double value);
#define CREGN_DECLARE_TEXT_PUTTER(name) CREGN_EXPORT int name(void *handle, const wchar_t *value);
#define CREGN_DECLARE_POINTER_PUTTER(name) CREGN_EXPORT int name(void *handle, void *value);
#define CREGN_DECLARE_DATETIME_PUTTER(name) CREGN_EXPORT int name(void *handle, int first, int second, int third);

CREGN_COMMANDS(CREGN_DECLARE_COMMAND, CREGN_DECLARE_RENAMED)
CREGN_INT_GETTERS(CREGN_DECLARE_INT_GETTER)
CREGN_DOUBLE_GETTERS(CREGN_DECLARE_DOUBLE_GETTER)
CREGN_TEXT_GETTERS(CREGN_DECLARE_TEXT_GETTER)
CREGN_POINTER_GETTERS(CREGN_DECLARE_POINTER_GETTER)
CREGN_DATETIME_GETTERS(CREGN_DECLARE_DATETIME_GETTER)
CREGN_INT_PUTTERS(CREGN_DECLARE_INT_PUTTER)
CREGN_DOUBLE_PUTTERS(CREGN_DECLARE_DOUBLE_PUTTER)
CREGN_TEXT_PUTTERS(CREGN_DECLARE_TEXT_PUTTER)
CREGN_POINTER_PUTTERS(CREGN_DECLARE_POINTER_PUTTER)
CREGN_DATETIME_PUTTERS(CREGN_DECLARE_DATETIME_PUTTER)
#undef CREGN_DECLARE_COMMAND
#undef CREGN_DECLARE_RENAMED
#undef CREGN_DECLARE_INT_GETTER
#undef CREGN_DECLARE_DOUBLE_GETTER
#undef CREGN_DECLARE_TEXT_GETTER
#undef CREGN_DECLARE_POINTER_GETTER
#undef CREGN_DECLARE_DATETIME_GETTER
#undef CREGN_DECLARE_INT_PUTTER
#undef CREGN_DECLARE_DOUBLE_PUTTER
#undef CREGN_DECLARE_TEXT_PUTTER
#undef CREGN_DECLARE_POINTER_PUTTER
#undef CREGN_DECLARE_DATETIME_PUTTER

/* The single settings: one function per form of the two overloaded operations. */
CREGN_EXPORT int get_DeviceSingleSettingAsBuff(void *handle, const wchar_t *name, wchar_t *buffer, int size);
CREGN_EXPORT int put_DeviceSingleSettingAsBuff(void *handle, const wchar_t *name, const wchar_t *value);
CREGN_EXPORT int get_DeviceSingleSettingAsInt(void *handle, const wchar_t *name, int *value);
CREGN_EXPORT int put_DeviceSingleSettingAsInt(void *handle, const wchar_t *name, int value);
CREGN_EXPORT int get_DeviceSingleSettingAsDouble(void *handle, const wchar_t *name, double *value);
CREGN_EXPORT int put_DeviceSingleSettingAsDouble(void *handle, const wchar_t *name, double value);
CREGN_EXPORT int get_DeviceSingleSettingMapping(void *handle, const wchar_t *name, wchar_t *buffer, int size);

/* A scanner handler object (a Nox::AbstractScannerEventHandler) or null, for
 * callers that can make one; the caller keeps it alive while the driver holds it. */
CREGN_EXPORT int put_ScannerEventHandler(void *handle, void *handler);
/* A plain function for the scanner data, or null to drop them. The first call
 * for a handle makes the handle's one handler object, kept to process end; later
 * calls change its function and hand the same object to the driver again. */
CREGN_EXPORT int put_ScannerEventHandlerFunc(void *handle, RegnScannerFunction function);

#ifndef __cplusplus
/* The two entry points (C++ callers have them, typed, from iregn.h). version: 15,
 * or -1 for whatever the library speaks; any other gives null. Release destroys
 * the object and sets the caller's handle to null. */
CREGN_EXPORT void *CreateRegnInterface(int version);
CREGN_EXPORT void ReleaseRegnInterface(void **handle);
#endif

#ifdef __cplusplus
}
#endif

#endif
