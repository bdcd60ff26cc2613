// A driver object's life through the exports: creation and deletion, the file
// path, Initialize, the supported-function tables, Refresh.
#include "boundary.h"

#include <thread>

namespace ebotest {
namespace {

// Drives a driver object through the exported functions and compares the code left in the host's
// status record, or the function's own answer, with the expected one. The usual path is a fresh
// Driver, a path stored by IndSetParameter or passed to Open, then IndInitialize, which reads the
// file. Initialize depends on a stored path, and Refresh on a header that was read, so the order
// of these calls is itself under test. Output arrays start filled with -7, which shows the slots
// an export left alone.
class LifecycleTest : public BoundaryTest {};

TEST_F(LifecycleTest, CreateWritesOnlyTheCodeAndReturnsTheHandle) {
    // The 9 and the text go in as markers: afterwards the code has been replaced and the text has
    // not.
    Status st(9, "earlier");
    EboDriver out = nullptr;
    EboDriver made = Api().IndCreateDriverObject(&out, st.ptr());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(out, made);
    EXPECT_EQ(st.code(), EBODRIV_OK);
    EXPECT_EQ(st.message(), "earlier");
    // The handle came straight from the export, so the test gives it back itself.
    Api().IndDeleteDriverObject(made, 0);
}

TEST_F(LifecycleTest, DriversAreIndependent) {
    Driver a, b;
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a.Open(Fixture("empty_header.dat")), EBODRIV_OK);
    Status st;
    // Opening a stored its path in a alone; b still fails as a driver without a path.
    Api().IndInitialize(b, st.ptr());
    EXPECT_EQ(st.code(), EBODRIV_FILE_ERROR);  // b has no path
}

struct OpenCase {
    const char *file;  // in the fixtures directory
    int32_t code;
};

class InitializeTest : public BoundaryTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(InitializeTest, AnswersByFile) {
    // A new driver for every row, so no result depends on a file opened by an earlier row.
    Driver d;
    EXPECT_EQ(d.Open(Fixture(GetParam().file)), GetParam().code) << GetParam().file;
}

INSTANTIATE_TEST_SUITE_P(
    Files, InitializeTest,
    ::testing::Values(OpenCase{"empty_header.dat", EBODRIV_OK},
                      OpenCase{"not_a_header.dat", EBODRIV_FILE_ERROR},
                      OpenCase{"missing.dat", EBODRIV_FILE_ERROR},
                      OpenCase{"empty_header.txt", EBODRIV_FILE_ERROR},  // no reader
                      OpenCase{"empty_header", EBODRIV_FILE_ERROR},
                      OpenCase{".", EBODRIV_FILE_ERROR},  // a directory
                      OpenCase{"", EBODRIV_FILE_ERROR}));

TEST_F(LifecycleTest, InitializeWithoutPathGives62) {
    Driver d;
    Status st;
    Api().IndInitialize(d, st.ptr());
    EXPECT_EQ(st.code(), EBODRIV_FILE_ERROR);
}

TEST_F(LifecycleTest, EmptyPathKeepsTheEarlierOne) {
    Driver d;
    HostString path(Fixture("empty_header.dat")), empty("");
    Status st(7);
    Api().IndSetParameter(d, path.ptr(), st.ptr());
    EXPECT_EQ(st.code(), 7);  // success leaves the record as the host passed it
    // The refusal is reported in the record, unlike the success before it, which left the 7 in
    // place.
    Api().IndSetParameter(d, empty.ptr(), st.ptr());
    EXPECT_EQ(st.code(), EBODRIV_MISSING_ARGUMENT);
    // This succeeds because the refused empty path did not replace the stored one, and it
    // overwrites the error code still held in st.
    Api().IndInitialize(d, st.ptr());
    EXPECT_EQ(st.code(), EBODRIV_OK);
}

TEST_F(LifecycleTest, InitializeAgainAfterAFailure) {
    Driver d;
    // One driver goes through failure, success and failure: a failed open does not block the next,
    // and an earlier success does not hide a later bad file.
    EXPECT_EQ(d.Open(Fixture("missing.dat")), EBODRIV_FILE_ERROR);
    EXPECT_EQ(d.Open(Fixture("empty_header.dat")), EBODRIV_OK);
    EXPECT_EQ(d.Open(Fixture("not_a_header.dat")), EBODRIV_FILE_ERROR);
}

TEST_F(LifecycleTest, RefreshAnswersWhetherTheHeaderWasRead) {
    Driver d;
    EXPECT_EQ(Api().IndRefresh(d), 0);  // no reader yet
    ASSERT_EQ(d.Open(Fixture("empty_header.dat")), EBODRIV_OK);
    EXPECT_EQ(Api().IndRefresh(d), 1);
}

TEST_F(LifecycleTest, SupportedFunctionsAndFilterOperations) {
    Driver d;
    Status st;
    // Ten slots for a count of 8: the last two must still hold -7, which proves that the export
    // stops at the count.
    int32_t results[10];
    std::fill(std::begin(results), std::end(results), -7);
    EXPECT_EQ(Api().IndDetermineSupportedFunctions(d, results, 8, st.ptr()), EBODRIV_OK);
    EXPECT_EQ(st.code(), EBODRIV_OK);
    EXPECT_EQ(std::vector<int32_t>(results, results + 10),
              (std::vector<int32_t>{1, 1, 0, 0, 0, 0, 1, 0, -7, -7}));

    // Without the refill, slot 3 would still hold the 0 of the first call and could not show that
    // a count of 3 ends before it.
    std::fill(std::begin(results), std::end(results), -7);
    EXPECT_EQ(Api().IndDetermineSupportedFilterOp(d, results, 3, st.ptr()), EBODRIV_OK);
    EXPECT_EQ(std::vector<int32_t>(results, results + 4), (std::vector<int32_t>{0, 0, 0, -7}));
}

TEST_F(LifecycleTest, SupportedTablesWithNoEntriesWriteNothing) {
    Driver d;
    int32_t results[2] = {-7, -7};
    // Zero and negative counts mean an empty table, not an error; -32768 is the lowest int16_t,
    // whose negation does not fit the type.
    for (int16_t count : {int16_t(0), int16_t(-5), int16_t(-32768)}) {
        Status st;
        EXPECT_EQ(Api().IndDetermineSupportedFunctions(d, results, count, st.ptr()), EBODRIV_OK);
        EXPECT_EQ(st.code(), EBODRIV_OK);
        EXPECT_EQ(Api().IndDetermineSupportedFilterOp(d, results, count, st.ptr()), EBODRIV_OK);
        EXPECT_EQ(st.code(), EBODRIV_OK);
    }
    EXPECT_EQ(results[0], -7);
    EXPECT_EQ(results[1], -7);
    Status st;
    EXPECT_EQ(Api().IndDetermineSupportedFunctions(d, nullptr, 4, st.ptr()), EBODRIV_OK);
}

TEST_F(LifecycleTest, EveryInstanceIdIsValid) {
    Driver d;
    HostString name("n"), entity("EBOChannel");
    ToInstExIdDa *hostId =
        Host().CreateToInstExIdDa(const_cast<const char **>(name.ptr()), 5,
                                  const_cast<const char **>(entity.ptr()), nullptr);
    // An id the host never made, with no entity and key 0; it is accepted just like the null id
    // and the host's own.
    ToInstExIdDa stranger{nullptr, nullptr, 0};
    for (ToInstExIdDa *id : {static_cast<ToInstExIdDa *>(nullptr), hostId, &stranger}) {
        Status st;
        EXPECT_EQ(Api().IndIsInstanceIdValid(d, id, st.ptr()), EBODRIV_OK);
        EXPECT_EQ(st.code(), EBODRIV_OK);
    }
    Host().DeleteToInstExIdDa(hostId);
}

// Several driver objects used from several threads at once, one object per
// thread: nothing is shared but the module's process-wide state.
TEST_F(LifecycleTest, DriversOnEightThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 40; ++i) {
                Driver d;
                // Adding t shifts the failing opens between threads: thread 0 misses its file at i
                // = 0, 3, 6, thread 1 at i = 2, 5, 8, so failures and successes overlap.
                const char *file = (i + t) % 3 == 0 ? "missing.dat" : "empty_header.dat";
                int32_t expected = (i + t) % 3 == 0 ? EBODRIV_FILE_ERROR : EBODRIV_OK;
                EXPECT_EQ(d.Open(Fixture(file)), expected);
                HostString params("p");
                Status st;
                Api().IndSetLoggingParameters(d, params.ptr(), st.ptr());
                EXPECT_EQ(params.str(), "p");
                int32_t results[8];
                Api().IndDetermineSupportedFunctions(d, results, 8, st.ptr());
                EXPECT_EQ(results[6], 1);
            }
        });
    }
    // Destroying a thread that is still joinable ends the process, so every one is joined first.
    for (auto &thread : threads) thread.join();
}

}  // namespace
}  // namespace ebotest
