/* The public header as a C host includes it: it compiles as C99 and C11
 * without a warning, its function-pointer types agree with the declarations
 * of the exports (an assignment between disagreeing types is an error under
 * -Werror), and its records keep the host's layout on 32-bit targets. */
#include <ebodriv.h>
#include <stddef.h>

/* A compile-time check that also works in C99, which has no _Static_assert. A false condition
   gives the array type a size of -1, which the compiler must reject, and the typedef's name shows
   which check failed. The condition has to be a constant expression, and each name must be unique
   in the file. */
#define EBODRIV_CHECK(name, condition) typedef char name[(condition) ? 1 : -1]

/* The combined number keeps two decimal digits each for minor and patch, so 2.3.4 would be 20304. */
EBODRIV_CHECK(version_number, EBODRIV_VERSION == EBODRIV_VERSION_MAJOR * 10000 +
                                                     EBODRIV_VERSION_MINOR * 100 +
                                                     EBODRIV_VERSION_PATCH);

#if defined(__i386__) || defined(_M_IX86)
/* These sizes and offsets depend on 4-byte pointers, hence the guard around them. Host and module
   exchange the records by address, so a moved field would be read from the wrong place without any
   error. */
EBODRIV_CHECK(status_size, sizeof(DriverStatus) == 8);
EBODRIV_CHECK(status_message, offsetof(DriverStatus, message) == 4);
EBODRIV_CHECK(id_entity, offsetof(ToInstExIdDa, entity) == 4);
EBODRIV_CHECK(id_key, offsetof(ToInstExIdDa, key) == 8);
/* With attribute at 24 and a total of 28, that pointer is the last field and no padding follows
   it. */
EBODRIV_CHECK(value_size, sizeof(ToValueDa) == 28);
EBODRIV_CHECK(value_start, offsetof(ToValueDa, start) == 16);
EBODRIV_CHECK(value_attribute, offsetof(ToValueDa, attribute) == 24);
#endif
/* Outside the guard because this size must hold whatever the pointer width. */
EBODRIV_CHECK(date_size, sizeof(DateValue) == 16);

/* One member per export, each declared with the header's function-pointer type. The order matters,
   since the initializer below is positional. */
struct Exports {
    IndCountInstancesFn IndCountInstances;
    IndCountValuesFn IndCountValues;
    IndCreateDriverObjectFn IndCreateDriverObject;
    IndCreateInstanceFn IndCreateInstance;
    IndDeleteDriverObjectFn IndDeleteDriverObject;
    IndDeleteInChannelFn IndDeleteInChannel;
    IndDeleteInstanceFn IndDeleteInstance;
    IndDetermineSupportedFilterOpFn IndDetermineSupportedFilterOp;
    IndDetermineSupportedFunctionsFn IndDetermineSupportedFunctions;
    IndDriverInitFn IndDriverInit;
    IndGetInstanceFn IndGetInstance;
    IndGetInstanceByPersistentInstanceKeyFn IndGetInstanceByPersistentInstanceKey;
    IndGetParameterFn IndGetParameter;
    IndGetPersistentInstanceKeyFn IndGetPersistentInstanceKey;
    IndGetValuesFn IndGetValues;
    IndInitializeFn IndInitialize;
    IndInsertInChannelFn IndInsertInChannel;
    IndIsInstanceIdValidFn IndIsInstanceIdValid;
    IndLoadModelFn IndLoadModel;
    IndRefreshFn IndRefresh;
    IndSaveModelFn IndSaveModel;
    IndSetChannelLengthFn IndSetChannelLength;
    IndSetDefaultsFn IndSetDefaults;
    IndSetLoggingParametersFn IndSetLoggingParameters;
    IndSetParameterFn IndSetParameter;
    IndSetValuesFn IndSetValues;
    IndSwitchLoggingOffFn IndSwitchLoggingOff;
};

/* Each function name converts to a pointer and is checked against the member at the same position.
   A new export needs an entry at the same place in both lists; two swapped functions of identical
   type would not be noticed. */
const struct Exports kExports = {
    IndCountInstances,
    IndCountValues,
    IndCreateDriverObject,
    IndCreateInstance,
    IndDeleteDriverObject,
    IndDeleteInChannel,
    IndDeleteInstance,
    IndDetermineSupportedFilterOp,
    IndDetermineSupportedFunctions,
    IndDriverInit,
    IndGetInstance,
    IndGetInstanceByPersistentInstanceKey,
    IndGetParameter,
    IndGetPersistentInstanceKey,
    IndGetValues,
    IndInitialize,
    IndInsertInChannel,
    IndIsInstanceIdValid,
    IndLoadModel,
    IndRefresh,
    IndSaveModel,
    IndSetChannelLength,
    IndSetDefaults,
    IndSetLoggingParameters,
    IndSetParameter,
    IndSetValues,
    IndSwitchLoggingOff,
};

/* Services a host defines with the header's calling convention fit the
 * types the module calls them through. */
static ToInstExIdDa *EBODRIV_CALL CreateId(const char **name, uint32_t key, const char **entity,
                                           DriverStatus *status) {
    (void)name, (void)key, (void)entity, (void)status;
    /* Nothing here calls these stubs, so only their signatures and calling convention matter. The
       casts to void keep unused parameters from raising warnings. */
    return NULL;
}
static void EBODRIV_CALL DeleteId(ToInstExIdDa *id) {
    (void)id;
}
/* Serves as both the set and the append service below, so those two types must accept the same
   signature. */
static void EBODRIV_CALL SetString(char **target, const char **text) {
    (void)target, (void)text;
}
static void EBODRIV_CALL ClearString(char **target) {
    (void)target;
}
static void EBODRIV_CALL SetStringArray(void *block, const char **texts, int32_t n) {
    (void)block, (void)texts, (void)n;
}
static void *EBODRIV_CALL New(int32_t type, int32_t count) {
    (void)type, (void)count;
    return NULL;
}
static void EBODRIV_CALL Delete(int32_t type, void *block) {
    (void)type, (void)block;
}

/* File-scope const objects have external linkage in C, so these draw no unused-variable warning,
   and they count as uses of the static stubs. A stub whose parameters, result or calling
   convention differ from its type fails to compile here. */
const CreateToInstExIdDaFn kCreateId = CreateId;
const DeleteToInstExIdDaFn kDeleteId = DeleteId;
const DaSetStringFn kSetString = SetString;
const DaClearStringFn kClearString = ClearString;
const DaAppendStringFn kAppendString = SetString;
const DaSetStringArrayFn kSetStringArray = SetStringArray;
const DaNewFn kNew = New;
const DaDeleteFn kDelete = Delete;
