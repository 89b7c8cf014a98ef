#ifndef CCLIENT_H
#define CCLIENT_H

/* A plain C caller of the driver library: loads it with dlopen, resolves the C
 * functions by name and calls each in the form of its kind. The tests drive it
 * from C++; everything that touches the library happens in C. */

#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The kinds of the C functions, as the data file names them. */
typedef enum {
    CCLIENT_COMMAND,
    CCLIENT_INT_GETTER,
    CCLIENT_DOUBLE_GETTER,
    CCLIENT_TEXT_GETTER,
    CCLIENT_POINTER_GETTER,
    CCLIENT_DATETIME_GETTER,
    CCLIENT_INT_PUTTER,
    CCLIENT_DOUBLE_PUTTER,
    CCLIENT_TEXT_PUTTER,
    CCLIENT_POINTER_PUTTER,
    CCLIENT_DATETIME_PUTTER,
    CCLIENT_SETTING_TEXT_GETTER,
    CCLIENT_SETTING_TEXT_PUTTER,
    CCLIENT_SETTING_INT_GETTER,
    CCLIENT_SETTING_INT_PUTTER,
    CCLIENT_SETTING_DOUBLE_GETTER,
    CCLIENT_SETTING_DOUBLE_PUTTER,
    CCLIENT_SETTING_MAPPING_GETTER,
    CCLIENT_SCANNER_HANDLER,
    CCLIENT_SCANNER_FUNCTION,
    CCLIENT_KIND_COUNT
} CClientKind;

/* The kind of a data-file name, or -1. */
int cclient_kind(const char *name);

/* Everything a call may take after the handle; each form uses its own part. */
typedef struct {
    int ints[3];
    int *intOuts[3];
    double number;
    double *numberOut;
    void *pointer;
    void **pointerOut;
    const wchar_t *name;
    const wchar_t *text;
    wchar_t *buffer;
    int size;
    int scanner; /* CCLIENT_SCANNER_FUNCTION: 0 none, 1 scanner A, 2 scanner B */
} CClientArguments;

/* Loads the library (0 on success); cclient_error tells why not. */
int cclient_open(const char *path);
void cclient_close(void);
const char *cclient_error(void);
/* A symbol of the loaded library, or null. */
void *cclient_symbol(const char *name);

void *cclient_create(int version);
void cclient_release(void **handle);
/* Calls the function `name` of kind `kind`; *found is 0 when it does not resolve. */
int cclient_call(const char *name, CClientKind kind, void *handle, const CClientArguments *arguments,
                 int *found);

/* The two scanner functions the client hands to the library: what each
 * received, all calls joined; the count of calls. */
int cclient_scanned(int scanner, unsigned char *out, int size);
int cclient_scans(int scanner);
void cclient_forget_scans(void);

#ifdef __cplusplus
}
#endif

#endif
