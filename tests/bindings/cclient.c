/* Compiled as C: the library's public C header must serve a C caller as it stands. */
#include "cclient.h"

#include "cregn.h"

#include <dlfcn.h>
#include <pthread.h>
#include <string.h>

/* The one library all lookups go through. Null means nothing is loaded, and cclient_symbol then
   resolves no name. */
static void *library;
/* Reason for the last failed cclient_open; a later success leaves it as it was. Static storage
   starts zeroed and the copy stops at 511 bytes, so the last byte always ends the string. */
static char error[512];

/* Indexed by CClientKind, so the order must follow the enum: "int_getter" stands at 1, the value
   of CCLIENT_INT_GETTER. A kind added to the enum without a name here would leave a null entry for
   strcmp to read. */
static const char *const kindNames[CCLIENT_KIND_COUNT] = {
    "command",
    "int_getter",
    "double_getter",
    "text_getter",
    "pointer_getter",
    "datetime_getter",
    "int_putter",
    "double_putter",
    "text_putter",
    "pointer_putter",
    "datetime_putter",
    "setting_text_getter",
    "setting_text_putter",
    "setting_int_getter",
    "setting_int_putter",
    "setting_double_getter",
    "setting_double_putter",
    "setting_mapping_getter",
    "scanner_handler",
    "scanner_function",
};

int cclient_kind(const char *name)
{
    int k;
    for (k = 0; k < CCLIENT_KIND_COUNT; ++k)
        if (strcmp(kindNames[k], name) == 0)
            return k;
    return -1;
}

int cclient_open(const char *path)
{
    /* RTLD_NOW makes an unresolved function fail here rather than at its first call. RTLD_LOCAL
       keeps the library's names from serving libraries loaded later, which matters when another
       one with the same entry points is loaded beside it. */
    library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        strncpy(error, dlerror(), sizeof error - 1);
        return -1;
    }
    return 0;
}

void cclient_close(void)
{
    if (library)
        dlclose(library);
    /* Cleared so that a second close does nothing and later lookups give null. */
    library = NULL;
}

const char *cclient_error(void)
{
    return error;
}

void *cclient_symbol(const char *name)
{
    /* On Linux a null handle means RTLD_DEFAULT to dlsym, which would search the whole process
       instead of finding nothing. */
    return library ? dlsym(library, name) : NULL;
}

void *cclient_create(int version)
{
    void *(*create)(int) = (void *(*)(int))cclient_symbol("CreateRegnInterface");
    /* Null comes back both when the entry point is absent and when it refuses the version. */
    return create ? create(version) : NULL;
}

void cclient_release(void **handle)
{
    /* The entry point takes the address of the handle, not the handle. If it does not resolve, the
       handle stays untouched. */
    void (*release)(void **) = (void (*)(void **))cclient_symbol("ReleaseRegnInterface");
    if (release)
        release(handle);
}

/* The scanner functions: they run on the driver's thread. */
enum { kScanBytes = 4096 };
/* Guards the three arrays below: the scanner functions fill them on the driver's thread while a
   test reads or clears them on its own. */
static pthread_mutex_t scanLock = PTHREAD_MUTEX_INITIALIZER;
/* The first index is 0 for scanner A and 1 for scanner B, one less than the scanner numbers
   callers use. */
static unsigned char scanned[2][kScanBytes];
static int scannedBytes[2];
static int scanCalls[2];

static void scan(int which, const unsigned char *data, int length)
{
    int i;
    pthread_mutex_lock(&scanLock);
    /* Bytes are added after those of earlier calls, and what passes 4096 is dropped: with 4000
       held, a call of 200 keeps its first 96. The call is counted even so. */
    for (i = 0; i < length && scannedBytes[which] < kScanBytes; ++i)
        scanned[which][scannedBytes[which]++] = data[i];
    ++scanCalls[which];
    pthread_mutex_unlock(&scanLock);
}

static void scannerA(const unsigned char *data, int length)
{
    scan(0, data, length);
}

static void scannerB(const unsigned char *data, int length)
{
    scan(1, data, length);
}

int cclient_scanned(int scanner, unsigned char *out, int size)
{
    int n;
    pthread_mutex_lock(&scanLock);
    /* Gives the smaller of what is held and what fits in out. The scanner must be 1 or 2, as 0
       would index before the array. Reading takes nothing away, so the same bytes can be read
       again. */
    n = scannedBytes[scanner - 1] < size ? scannedBytes[scanner - 1] : size;
    memcpy(out, scanned[scanner - 1], (size_t)n);
    pthread_mutex_unlock(&scanLock);
    return n;
}

int cclient_scans(int scanner)
{
    int n;
    pthread_mutex_lock(&scanLock);
    n = scanCalls[scanner - 1];
    pthread_mutex_unlock(&scanLock);
    return n;
}

void cclient_forget_scans(void)
{
    pthread_mutex_lock(&scanLock);
    /* Zeroing the counts is enough: readers stop at scannedBytes, and the next scan writes over
       the old bytes from the start. */
    memset(scannedBytes, 0, sizeof scannedBytes);
    memset(scanCalls, 0, sizeof scanCalls);
    pthread_mutex_unlock(&scanLock);
}

/* One function-pointer type per form, as the header declares them. */
typedef int (*Command)(void *);
typedef int (*IntGetter)(void *, int *);
typedef int (*DoubleGetter)(void *, double *);
typedef int (*TextGetter)(void *, wchar_t *, int);
typedef int (*PointerGetter)(void *, void **);
typedef int (*DateTimeGetter)(void *, int *, int *, int *);
typedef int (*IntPutter)(void *, int);
typedef int (*DoublePutter)(void *, double);
typedef int (*TextPutter)(void *, const wchar_t *);
typedef int (*PointerPutter)(void *, void *);
typedef int (*DateTimePutter)(void *, int, int, int);
typedef int (*SettingTextGetter)(void *, const wchar_t *, wchar_t *, int);
typedef int (*SettingTextPutter)(void *, const wchar_t *, const wchar_t *);
typedef int (*SettingIntGetter)(void *, const wchar_t *, int *);
typedef int (*SettingIntPutter)(void *, const wchar_t *, int);
typedef int (*SettingDoubleGetter)(void *, const wchar_t *, double *);
typedef int (*SettingDoublePutter)(void *, const wchar_t *, double);
typedef int (*ScannerFunctionPutter)(void *, RegnScannerFunction);

int cclient_call(const char *name, CClientKind kind, void *handle, const CClientArguments *a, int *found)
{
    void *f = cclient_symbol(name);
    /* Indexed by the scanner argument, so it must be 0 to 2; 0 passes a null function to the
       library. */
    RegnScannerFunction scanners[3] = {NULL, scannerA, scannerB};
    *found = f != NULL;
    /* The caller should look at *found rather than at -1000 to learn that the name did not
       resolve, since a function might return any number. */
    if (!f)
        return -1000;
    /* The kind alone picks the function type. Calling through a type that differs from the real
       signature is undefined behaviour, so a wrong kind in the data file is not caught here. */
    switch (kind) {
    case CCLIENT_COMMAND:
        return ((Command)f)(handle);
    case CCLIENT_INT_GETTER:
        return ((IntGetter)f)(handle, a->intOuts[0]);
    case CCLIENT_DOUBLE_GETTER:
        return ((DoubleGetter)f)(handle, a->numberOut);
    case CCLIENT_TEXT_GETTER:
        return ((TextGetter)f)(handle, a->buffer, a->size);
    case CCLIENT_POINTER_GETTER:
        return ((PointerGetter)f)(handle, a->pointerOut);
    case CCLIENT_DATETIME_GETTER:
        return ((DateTimeGetter)f)(handle, a->intOuts[0], a->intOuts[1], a->intOuts[2]);
    case CCLIENT_INT_PUTTER:
        return ((IntPutter)f)(handle, a->ints[0]);
    case CCLIENT_DOUBLE_PUTTER:
        return ((DoublePutter)f)(handle, a->number);
    case CCLIENT_TEXT_PUTTER:
        return ((TextPutter)f)(handle, a->text);
    case CCLIENT_POINTER_PUTTER:
    case CCLIENT_SCANNER_HANDLER:
        return ((PointerPutter)f)(handle, a->pointer);
    case CCLIENT_DATETIME_PUTTER:
        return ((DateTimePutter)f)(handle, a->ints[0], a->ints[1], a->ints[2]);
    case CCLIENT_SETTING_TEXT_GETTER:
    case CCLIENT_SETTING_MAPPING_GETTER:
        return ((SettingTextGetter)f)(handle, a->name, a->buffer, a->size);
    case CCLIENT_SETTING_TEXT_PUTTER:
        return ((SettingTextPutter)f)(handle, a->name, a->text);
    case CCLIENT_SETTING_INT_GETTER:
        return ((SettingIntGetter)f)(handle, a->name, a->intOuts[0]);
    case CCLIENT_SETTING_INT_PUTTER:
        return ((SettingIntPutter)f)(handle, a->name, a->ints[0]);
    case CCLIENT_SETTING_DOUBLE_GETTER:
        return ((SettingDoubleGetter)f)(handle, a->name, a->numberOut);
    case CCLIENT_SETTING_DOUBLE_PUTTER:
        return ((SettingDoublePutter)f)(handle, a->name, a->number);
    case CCLIENT_SCANNER_FUNCTION:
        return ((ScannerFunctionPutter)f)(handle, scanners[a->scanner]);
    /* Listed in place of a default, so that a compiler warning on unhandled enumerators can point
       out a kind added without a case. */
    case CCLIENT_KIND_COUNT:
        break;
    }
    return -1000;
}
