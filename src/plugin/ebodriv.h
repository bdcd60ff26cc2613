/*
 * EboDriv: the public interface of the measurement-file driver module.
 *
 * Plain C. A host includes this header, loads the module by path, looks the
 * 27 Ind... functions up by name, and lends the module its eight services
 * (declared below as function-pointer types) by exporting them by name from
 * its own module, whose handle it passes to IndDriverInit with mode 0.
 *
 * Every field that holds a pointer or a handle is pointer-sized, so on 32-bit
 * Windows the records have exactly the host's documented layout.
 */
#ifndef EBODRIV_H
#define EBODRIV_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Status record owned by the host: code 0 is success; message is a host
 * string, written only through DaSetString. */
typedef struct DriverStatus {
    int32_t code;
    char *message;
} DriverStatus;

/* Instance-id object made by the host's CreateToInstExIdDa. The driver reads
 * entity and key; the first field is the host's own. */
typedef struct ToInstExIdDa {
    void *host;
    const char *entity;
    uint32_t key;
} ToInstExIdDa;

/* Value record owned by the host. */
typedef struct ToValueDa {
    void *data;            /* data block from DaNew, or null */
    uint32_t flags;        /* bit 0 locked, bit 1 borrowed data block */
    int32_t type;          /* EBODRIV_DT_... */
    int32_t count;         /* elements in data */
    int32_t start;         /* 1-based first value asked for */
    int32_t requested;     /* number of values asked for */
    const char *attribute; /* attribute name */
} ToValueDa;

/* Element of a DT_DATE block. */
typedef struct DateValue {
    double seconds;
    double fraction;
} DateValue;

enum {
    EBODRIV_DT_UNKNOWN = 0,
    EBODRIV_DT_BYTE = 1,
    EBODRIV_DT_SHORT = 2,
    EBODRIV_DT_LONG = 3,
    EBODRIV_DT_LONGLONG = 4,
    EBODRIV_DT_FLOAT = 5,
    EBODRIV_DT_DOUBLE = 6,
    EBODRIV_DT_DATE = 7,
    EBODRIV_DT_STRING = 8,
    EBODRIV_DT_INSTANCE = 9,
    EBODRIV_DT_BLOB = 10
};

enum {
    EBODRIV_FLAG_LOCKED = 1u,
    EBODRIV_FLAG_BORROWED = 2u
};

/* Status codes. */
enum {
    EBODRIV_OK = 0,
    EBODRIV_NOT_IMPLEMENTED = 22,
    EBODRIV_BAD_PERSISTENT_KEY = 28,
    EBODRIV_INVALID_ID = 34,
    EBODRIV_BIND_FAILED = 60,
    EBODRIV_NOT_SUPPORTED = 61,
    EBODRIV_FILE_ERROR = 62,
    EBODRIV_MISSING_ARGUMENT = 65,
    EBODRIV_NO_VALUE = 71,
    EBODRIV_NO_MEMORY = 81,
    EBODRIV_UNKNOWN_ATTRIBUTE = 150,
    EBODRIV_BAD_MODE = 157
};

/* The host services, looked up by these names in the host module. A text is
 * passed as the address of a variable holding a pointer to a NUL-terminated
 * text. */
typedef ToInstExIdDa *(*CreateToInstExIdDaFn)(const char **name, uint32_t key,
                                              const char **entity,
                                              DriverStatus *status);
typedef void (*DeleteToInstExIdDaFn)(ToInstExIdDa *id);
typedef void (*DaSetStringFn)(char **target, const char **text);
typedef void (*DaClearStringFn)(char **target);
typedef void (*DaAppendStringFn)(char **target, const char **text);
typedef void (*DaSetStringArrayFn)(void *block, const char **texts, int32_t n);
typedef void *(*DaNewFn)(int32_t type, int32_t count);
typedef void (*DaDeleteFn)(int32_t type, void *block);

/* Driver handle. */
typedef void *EboDriver;

/* The 27 exports. */
int32_t IndDriverInit(void *hostModule, int16_t mode, DriverStatus *status);
EboDriver IndCreateDriverObject(EboDriver *driverOut, DriverStatus *status);
void IndDeleteDriverObject(EboDriver driver, int32_t ignored);
void IndInitialize(EboDriver driver, DriverStatus *status);
void IndSetParameter(EboDriver driver, char **path, DriverStatus *status);
void IndGetParameter(EboDriver driver, char **request, DriverStatus *status);
void IndLoadModel(EboDriver driver, char ***modelOut, int32_t mode, DriverStatus *status);
void IndSaveModel(EboDriver driver, void *a, void *b, DriverStatus *status);
int32_t IndDetermineSupportedFilterOp(EboDriver driver, int32_t *results, int16_t count,
                                      DriverStatus *status);
int32_t IndDetermineSupportedFunctions(EboDriver driver, int32_t *results, int16_t count,
                                       DriverStatus *status);
void IndSetDefaults(EboDriver driver, ToValueDa *records, int32_t n, DriverStatus *status);
void IndCountInstances(EboDriver driver, char **entity, char **second, int32_t number,
                       int32_t *count, DriverStatus *status);
void IndGetInstance(EboDriver driver, char **entity, char **second, int32_t skip,
                    int32_t max, int32_t *skipped, uintptr_t *ids, int32_t *n,
                    DriverStatus *status);
void IndCreateInstance(EboDriver driver, void *a, char **b, char **c, void *d, void *e,
                       DriverStatus *status);
void IndDeleteInstance(EboDriver driver, void *a, DriverStatus *status);
int32_t IndIsInstanceIdValid(EboDriver driver, ToInstExIdDa *id, DriverStatus *status);
void IndGetValues(EboDriver driver, ToInstExIdDa *id, ToValueDa *value, DriverStatus *status);
void IndSetValues(EboDriver driver, void *a, void *b, DriverStatus *status);
void IndCountValues(EboDriver driver, ToInstExIdDa *id, char **attribute, int32_t *count,
                    DriverStatus *status);
void IndSetChannelLength(EboDriver driver, void *a, char **b, void *c, DriverStatus *status);
void IndInsertInChannel(EboDriver driver, void *a, char **b, void *c, void *d,
                        DriverStatus *status);
void IndDeleteInChannel(EboDriver driver, void *a, char **b, void *c, void *d,
                        DriverStatus *status);
int32_t IndRefresh(EboDriver driver);
void IndGetPersistentInstanceKey(EboDriver driver, ToInstExIdDa *id, char **keyOut,
                                 DriverStatus *status);
void IndGetInstanceByPersistentInstanceKey(EboDriver driver, char **key, ToInstExIdDa **idOut,
                                           DriverStatus *status);
void IndSwitchLoggingOff(EboDriver driver, void *a, void *b);
void IndSetLoggingParameters(EboDriver driver, char **parameters, DriverStatus *status);

#ifdef __cplusplus
}
#endif

#endif /* EBODRIV_H */
