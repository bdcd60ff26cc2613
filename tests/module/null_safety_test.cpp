// Null pointers from the host never crash the module: a null driver handle
// gives code 65 where a status record is given, a null status record is not
// written, a null host string (or one holding null) is the empty text.
#include "boundary.h"

#include <functional>

namespace ebotest {
namespace {

// One export, called with the given handle, status and host string for
// every text argument; other pointers are null.
struct ExportCall {
    // Doubles as the suffix of the generated test name, so it must be unique in the table and hold
    // nothing but letters, digits and underscores, as GoogleTest requires. The IndSetDefaults
    // exception below is also chosen by comparing this text.
    const char *name;
    // The third argument may itself be null or may point to a null string. An entry passes it on
    // without dereferencing it, so that the export meets the null and not the lambda.
    std::function<void(EboDriver, DriverStatus *, char **)> call;
};

// Both parameterized tests run once for each entry here. An entry must therefore suit a null
// handle with a status as well as a live handle without one, and must release whatever the export
// hands out.
const ExportCall kExportsWithStatus[] = {
    {"IndInitialize", [](EboDriver d, DriverStatus *s, char **) { Api().IndInitialize(d, s); }},
    {"IndSetParameter",
     [](EboDriver d, DriverStatus *s, char **t) { Api().IndSetParameter(d, t, s); }},
    {"IndGetParameter",
     [](EboDriver d, DriverStatus *s, char **t) { Api().IndGetParameter(d, t, s); }},
    {"IndLoadModel",
     [](EboDriver d, DriverStatus *s, char **t) {
         // The export takes an array of host strings, so the local serves as an array of one,
         // matching the count 1. With no host string the array pointer is null while the count
         // stays 1; with a string holding null the array exists and its one element leads to the
         // null.
         char **model = t;
         Api().IndLoadModel(d, t != nullptr ? &model : nullptr, 1, s);
     }},
    {"IndSaveModel",
     [](EboDriver d, DriverStatus *s, char **) { Api().IndSaveModel(d, nullptr, nullptr, s); }},
    {"IndDetermineSupportedFilterOp",
     [](EboDriver d, DriverStatus *s, char **) {
         // The buffer length and the count 2 passed below must change together.
         int32_t results[2] = {};
         Api().IndDetermineSupportedFilterOp(d, results, 2, s);
     }},
    {"IndDetermineSupportedFunctions",
     [](EboDriver d, DriverStatus *s, char **) {
         int32_t results[2] = {};
         Api().IndDetermineSupportedFunctions(d, results, 2, s);
     }},
    {"IndSetDefaults",
     [](EboDriver d, DriverStatus *s, char **) { Api().IndSetDefaults(d, nullptr, 3, s); }},
    {"IndCountInstances",
     [](EboDriver d, DriverStatus *s, char **t) {
         int32_t count = 0;
         Api().IndCountInstances(d, t, t, 0, &count, s);
     }},
    {"IndGetInstance",
     [](EboDriver d, DriverStatus *s, char **t) {
         // Room for two ids matches the 2 requested. They come back as integers, so each is cast
         // to a pointer again for IdDeleter. n starts at 0, so nothing is released if the export
         // leaves it alone, and the second loop bound keeps a larger count from reading past the
         // array.
         uintptr_t ids[2] = {};
         int32_t skipped = 0, n = 0;
         Api().IndGetInstance(d, t, t, 0, 2, &skipped, ids, &n, s);
         for (int32_t i = 0; i < n && i < 2; ++i) IdDeleter()(reinterpret_cast<ToInstExIdDa *>(ids[i]));
     }},
    {"IndCreateInstance",
     [](EboDriver d, DriverStatus *s, char **t) {
         Api().IndCreateInstance(d, nullptr, t, t, nullptr, nullptr, s);
     }},
    {"IndDeleteInstance",
     [](EboDriver d, DriverStatus *s, char **) { Api().IndDeleteInstance(d, nullptr, s); }},
    {"IndIsInstanceIdValid",
     [](EboDriver d, DriverStatus *s, char **) { Api().IndIsInstanceIdValid(d, nullptr, s); }},
    {"IndGetValues",
     [](EboDriver d, DriverStatus *s, char **) { Api().IndGetValues(d, nullptr, nullptr, s); }},
    {"IndSetValues",
     [](EboDriver d, DriverStatus *s, char **) { Api().IndSetValues(d, nullptr, nullptr, s); }},
    {"IndCountValues",
     [](EboDriver d, DriverStatus *s, char **t) {
         int32_t count = 0;
         Api().IndCountValues(d, nullptr, t, &count, s);
     }},
    {"IndSetChannelLength",
     [](EboDriver d, DriverStatus *s, char **t) {
         Api().IndSetChannelLength(d, nullptr, t, nullptr, s);
     }},
    {"IndInsertInChannel",
     [](EboDriver d, DriverStatus *s, char **t) {
         Api().IndInsertInChannel(d, nullptr, t, nullptr, nullptr, s);
     }},
    {"IndDeleteInChannel",
     [](EboDriver d, DriverStatus *s, char **t) {
         Api().IndDeleteInChannel(d, nullptr, t, nullptr, nullptr, s);
     }},
    {"IndGetPersistentInstanceKey",
     [](EboDriver d, DriverStatus *s, char **t) {
         Api().IndGetPersistentInstanceKey(d, nullptr, t, s);
     }},
    {"IndGetInstanceByPersistentInstanceKey",
     [](EboDriver d, DriverStatus *s, char **t) {
         // Starts null so that IdDeleter gets a defined pointer even when the export writes no id.
         ToInstExIdDa *id = nullptr;
         Api().IndGetInstanceByPersistentInstanceKey(d, t, &id, s);
         IdDeleter()(id);
     }},
    {"IndSetLoggingParameters",
     [](EboDriver d, DriverStatus *s, char **t) { Api().IndSetLoggingParameters(d, t, s); }},
};

class ExportNullTest : public BoundaryTest, public ::testing::WithParamInterface<ExportCall> {};

// The status starts at 0 with a message, so the check shows that the code is replaced while the
// message stays. The text is compared by address: a new string with the same characters would also
// fail.
TEST_P(ExportNullTest, NullHandleGives65AndLeavesTheTextAlone) {
    Status st(0, "kept");
    HostString text("EBOChannel");
    const char *before = text.get();
    GetParam().call(nullptr, st.ptr(), text.ptr());
    EXPECT_EQ(st.code(), EBODRIV_MISSING_ARGUMENT);
    EXPECT_EQ(st.message(), "kept");
    EXPECT_EQ(text.get(), before);
}

// The first two calls have no status to inspect and pass by returning. The third supplies one to
// show that the export still reports when it has a place to do so. The driver has opened no file
// here, so the code itself is not fixed, just that one was written.
TEST_P(ExportNullTest, NullStatusAndNullTextsAreSafe) {
    Driver d;
    GetParam().call(d, nullptr, nullptr);  // no host string at all
    HostString holdsNull(nullptr);         // a host string holding null
    GetParam().call(d, nullptr, holdsNull.ptr());
    Status st;
    GetParam().call(d, st.ptr(), holdsNull.ptr());
    // IndSetDefaults passes the status on and leaves it as the host set it.
    if (std::string(GetParam().name) == "IndSetDefaults")
        EXPECT_EQ(st.code(), Status::kUnwritten);
    else
        EXPECT_NE(st.code(), Status::kUnwritten);
}

INSTANTIATE_TEST_SUITE_P(Exports, ExportNullTest, ::testing::ValuesIn(kExportsWithStatus),
                         [](const auto &info) { return std::string(info.param.name); });

class NullSafetyTest : public BoundaryTest {};

// These exports have no status record to carry code 65. The first two pass by returning, and
// IndRefresh answers 0.
TEST_F(NullSafetyTest, ExportsWithoutStatusIgnoreANullHandle) {
    Api().IndDeleteDriverObject(nullptr, 0);
    Api().IndSwitchLoggingOff(nullptr, nullptr, nullptr);
    EXPECT_EQ(Api().IndRefresh(nullptr), 0);
}

// The handle is also the return value, so it reaches the caller without the output argument. It is
// a raw handle here, not a Driver, so the test deletes it itself.
TEST_F(NullSafetyTest, CreateWithoutStatusOrOutputStillGivesADriver) {
    EboDriver made = Api().IndCreateDriverObject(nullptr, nullptr);
    ASSERT_NE(made, nullptr);
    Api().IndDeleteDriverObject(made, 0);
}

TEST_F(NullSafetyTest, NullOrEmptyPathIsAMissingArgument) {
    Driver d;
    Status st;
    Api().IndSetParameter(d, nullptr, st.ptr());
    EXPECT_EQ(st.code(), EBODRIV_MISSING_ARGUMENT);
    HostString holdsNull(nullptr), empty("");
    for (HostString *path : {&holdsNull, &empty}) {
        // Clears the code left by the previous call; otherwise that earlier
        // EBODRIV_MISSING_ARGUMENT would satisfy the check even if this call wrote nothing.
        st.Reset();
        Api().IndSetParameter(d, path->ptr(), st.ptr());
        EXPECT_EQ(st.code(), EBODRIV_MISSING_ARGUMENT);
    }
}

}  // namespace
}  // namespace ebotest
