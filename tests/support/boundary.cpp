/*
 * Gives the module tests one loaded pair of driver and host modules and owning wrappers for what
 * crosses between them. Session loads the pair on first use, and the other functions reach the
 * modules through it. BoundaryTest binds the host and notes its counters before a test, then
 * compares them afterwards, so the wrappers must have released their objects by the end of the
 * test body.
 */
#include "boundary.h"

#include "built_modules.h"

#include <cstdio>
#include <cstdlib>

namespace ebotest {

ebohost::HostSession &Session() {
    // The static initializer runs once, even with several threads. The session is deliberately
    // never deleted, so it stays usable while other static objects are destroyed at exit.
    static ebohost::HostSession *session = [] {
        auto *s = new ebohost::HostSession;
        std::string error;
        if (!LoadBuiltModules(*s, error)) {
            std::fprintf(stderr, "module tests: %s\n", error.c_str());
            std::exit(2);
        }
        return s;
    }();
    return *session;
}

// With the host module at /b/host.so, the base name other gives /b/other.so.
std::string ModulePath(const char *baseName) {
    // Beside the host module, with the same suffix.
    std::string path = HostModulePath();
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.rfind('.');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string suffix = dot == std::string::npos ? std::string() : path.substr(dot);
    return dir + baseName + suffix;
}

std::string Fixture(const std::string &name) {
    return std::string(EBODRIV_FIXTURES_DIR) + "/" + name;
}

Driver::Driver() {
    Status st;
    Api().IndCreateDriverObject(&handle_, st.ptr());
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow. After a failure the test goes on with whatever handle it got.
    EXPECT_EQ(st.code(), EBODRIV_OK);
    EXPECT_NE(handle_, nullptr);
}

Driver::~Driver() { Api().IndDeleteDriverObject(handle_, 0); }

int32_t Driver::Open(const std::string &path) {
    HostString text(path);
    // Starting from EBODRIV_OK means a call that leaves the status untouched counts as success
    // here.
    Status st(EBODRIV_OK);
    Api().IndSetParameter(handle_, text.ptr(), st.ptr());
    // Stops early so that IndInitialize cannot overwrite the code of the failed step.
    if (st.code() != EBODRIV_OK) return st.code();
    Api().IndInitialize(handle_, st.ptr());
    return st.code();
}

int32_t LoadApplicationModel(EboDriver driver) {
    HostString model("");
    // The call takes the address of this pointer, so the result of ptr() needs a variable of its
    // own.
    char **hostString = model.ptr();
    Status st;
    Api().IndLoadModel(driver, &hostString, 1, st.ptr());
    return st.code();
}

void IdDeleter::operator()(ToInstExIdDa *id) const {
    // The null test matters for ValueRecord::Release, which calls this directly on array elements;
    // unique_ptr itself skips null.
    if (id != nullptr) Host().DeleteToInstExIdDa(id);
}

std::string InstanceName(const ToInstExIdDa *id) {
    const char *name = id != nullptr ? Host().EboHostIdName(id) : nullptr;
    return name != nullptr ? name : "<none>";
}

int32_t CountInstances(EboDriver d, const char *entity, DriverStatus *status) {
    HostString e(entity), second("");
    int32_t count = 0;  // in: the number of instances to leave out
    Api().IndCountInstances(d, e.ptr(), second.ptr(), 0, &count, status);
    return count;
}

std::vector<OwnedId> GetInstances(EboDriver d, const char *entity, int32_t skip, int32_t max,
                                  DriverStatus *status, int32_t *skipped) {
    // Room for every id that can come back: max, or all instances for no limit.
    int32_t room = max;
    // The count goes to a status of its own, so the caller's status reflects IndGetInstance alone.
    if (room <= 0) {
        Status countStatus;
        room = CountInstances(d, entity, countStatus.ptr());
    }
    HostString e(entity), second("");
    // At least one slot, so that data() points to real storage even when there are no instances.
    std::vector<uintptr_t> ids(room > 0 ? static_cast<size_t>(room) : 1, 0);
    int32_t n = 0, skippedOut = 0;  // n in: no keys held back
    Api().IndGetInstance(d, e.ptr(), second.ptr(), skip, max, &skippedOut, ids.data(), &n,
                         status);
    if (skipped != nullptr) *skipped = skippedOut;
    std::vector<OwnedId> owned;
    // Checked before n is used as an index: with room for 3, an answer of 4 would read past the
    // vector.
    if (n < 0 || n > static_cast<int32_t>(ids.size())) {
        ADD_FAILURE() << "IndGetInstance answered n = " << n << " with room for " << ids.size();
        return owned;
    }
    for (int32_t i = 0; i < n; ++i) owned.emplace_back(reinterpret_cast<ToInstExIdDa *>(ids[i]));
    return owned;
}

ValueRecord::ValueRecord(const char *attribute, int32_t start, int32_t requested)
    : attribute_(attribute != nullptr ? attribute : "") {
    // The record points into attribute_, which must therefore stay unchanged while the record is
    // in use. A null attribute stays null in the record and is empty only in messages.
    record_.attribute = attribute != nullptr ? attribute_.c_str() : nullptr;
    record_.start = start;
    record_.requested = requested;
}

ValueRecord::~ValueRecord() { Release(); }

void ValueRecord::Release() {
    // A borrowed block is left alone entirely, including any ids in it. Otherwise the ids go
    // first, because they are stored in the block that DaDelete then frees.
    if (record_.data != nullptr && (record_.flags & EBODRIV_FLAG_BORROWED) == 0) {
        if (record_.type == EBODRIV_DT_INSTANCE) {
            const uintptr_t *ids = static_cast<const uintptr_t *>(record_.data);
            for (int32_t i = 0; i < record_.count; ++i)
                IdDeleter()(reinterpret_cast<ToInstExIdDa *>(ids[i]));
        }
        Host().DaDelete(record_.type, record_.data);
    }
    // Clearing the fields makes a second call harmless, such as the destructor's after an explicit
    // Release.
    record_.data = nullptr;
    record_.type = EBODRIV_DT_UNKNOWN;
    record_.count = 0;
}

bool ValueRecord::InRange(int32_t i) const {
    if (record_.data == nullptr || i < 0 || i >= record_.count) {
        ADD_FAILURE() << "element " << i << " of " << attribute_ << " is outside the "
                      << record_.count << " delivered";
        return false;
    }
    return true;
}

std::string ValueRecord::Text(int32_t i) const {
    // The type is tested first because At casts the block without knowing what it holds. A null
    // element reads as empty text.
    if (record_.type != EBODRIV_DT_STRING) {
        ADD_FAILURE() << attribute_ << " has type " << record_.type << ", not DT_STRING";
        return std::string();
    }
    const char *text = At<const char *>(i);
    return text != nullptr ? std::string(text) : std::string();
}

ToInstExIdDa *ValueRecord::Id(int32_t i) const {
    if (record_.type != EBODRIV_DT_INSTANCE) {
        ADD_FAILURE() << attribute_ << " has type " << record_.type << ", not DT_INSTANCE";
        return nullptr;
    }
    // The record still owns this id; wrapping it in an OwnedId would release it twice.
    return reinterpret_cast<ToInstExIdDa *>(At<uintptr_t>(i));
}

void BoundaryTest::SetUp() {
    Status st;
    ASSERT_EQ(Session().Bind(st.ptr()), EBODRIV_OK);
    // Starting values are noted instead of assumed zero, so a leak in one test is not reported
    // again by the next.
    strings_ = Host().EboHostLiveStrings();
    ids_ = Host().EboHostLiveIds();
    blocks_ = Host().EboHostLiveBlocks();
    misuses_ = Host().EboHostMisuses();
}

void BoundaryTest::TearDown() {
    // The host module outlives the test, so values set by a test body would otherwise carry over
    // into the next one.
    Host().EboHostFailDaNewAt(0);
    Host().EboHostFailCreateIdAt(0);
    EXPECT_EQ(Host().EboHostLiveStrings(), strings_) << "host strings leaked";
    EXPECT_EQ(Host().EboHostLiveIds(), ids_) << "instance ids leaked";
    EXPECT_EQ(Host().EboHostLiveBlocks(), blocks_) << "data blocks leaked";
    EXPECT_EQ(Host().EboHostMisuses(), misuses_) << "host services misused";
}

}  // namespace ebotest
