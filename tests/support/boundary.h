// The test host's view of the module: the built EboDriv module and the
// reference host module EboHost, loaded by path once per process, and the
// fixture that binds them and checks that every test leaves the host as it
// found it (no string, id or block leaked, nothing released that the host did
// not make).
//
//   class MyTest : public ebotest::BoundaryTest {};
//   TEST_F(MyTest, Something) {
//       ebotest::Driver d;
//       ebotest::HostString path("x.dat");
//       ebotest::Status st;
//       Api().IndSetParameter(d, path.ptr(), st.ptr());
//   }
#pragma once

#include "driver_api.h"
#include "host_api.h"
#include "host_objects.h"
#include "host_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ebotest {

using ebohost::DriverApi;
using ebohost::HostApi;

// The process-wide session; the modules load on first use. A load failure
// aborts the test program with a message, since no module test can run.
ebohost::HostSession &Session();
inline const DriverApi &Api() { return Session().api(); }
inline const HostApi &Host() { return Session().host(); }

// Path of a module built beside the test program (test host variants).
std::string ModulePath(const char *baseName);
// Path of a file in tests/fixtures.
std::string Fixture(const std::string &name);

// A host string variable holding a host copy of text (null for nullptr).
class HostString : public ebohost::HostString {
public:
    explicit HostString(const char *text) : ebohost::HostString(Host(), text) {}
    explicit HostString(const std::string &text) : ebohost::HostString(Host(), text) {}
};

// The host's status record; code starts at Status::kUnwritten unless given.
class Status : public ebohost::StatusRecord {
public:
    explicit Status(int32_t code = kUnwritten, const char *message = nullptr)
        : ebohost::StatusRecord(Host(), code, message) {}
};

// A driver object made by IndCreateDriverObject and deleted with it.
class Driver {
public:
    Driver();
    ~Driver();
    Driver(const Driver &) = delete;
    Driver &operator=(const Driver &) = delete;

    EboDriver get() const { return handle_; }
    operator EboDriver() const { return handle_; }

    // IndSetParameter with path, then IndInitialize; answers the code of
    // IndInitialize (or of IndSetParameter when it failed).
    int32_t Open(const std::string &path);

private:
    EboDriver handle_ = nullptr;
};

// IndLoadModel, mode 1, into a host string that is released again; answers
// the status code.
int32_t LoadApplicationModel(EboDriver driver);

// Instance ids the host received from the driver, released through the host.
struct IdDeleter {
    void operator()(ToInstExIdDa *id) const;
};
using OwnedId = std::unique_ptr<ToInstExIdDa, IdDeleter>;

// The instance name the host holds for id; "<none>" for a null id or name.
std::string InstanceName(const ToInstExIdDa *id);

// IndCountInstances for entity (second name empty, number 0, no instances
// left out); the code goes to status.
int32_t CountInstances(EboDriver d, const char *entity, DriverStatus *status);
// IndGetInstance for entity with no keys held back (max 0 or less: all);
// the host owns the ids it receives.
std::vector<OwnedId> GetInstances(EboDriver d, const char *entity, int32_t skip, int32_t max,
                                  DriverStatus *status, int32_t *skipped = nullptr);

// A value record the host owns, naming attribute and the range asked for.
// Released as the host releases it: the ids of an instance-reference block
// through DeleteToInstExIdDa, then the block through DaDelete unless the
// record marks it borrowed.
class ValueRecord {
public:
    explicit ValueRecord(const char *attribute, int32_t start = 1, int32_t requested = 1);
    ~ValueRecord();
    ValueRecord(const ValueRecord &) = delete;
    ValueRecord &operator=(const ValueRecord &) = delete;

    ToValueDa *ptr() { return &record_; }
    const ToValueDa &record() const { return record_; }
    int32_t type() const { return record_.type; }
    int32_t count() const { return record_.count; }

    // Element i of the data block as T (fails the test when out of range).
    template <typename T>
    T At(int32_t i) const {
        if (!InRange(i)) return T{};
        return static_cast<const T *>(record_.data)[i];
    }
    std::string Text(int32_t i) const;     // DT_STRING element
    ToInstExIdDa *Id(int32_t i) const;     // DT_INSTANCE element
    void Release();

private:
    bool InRange(int32_t i) const;
    std::string attribute_;
    ToValueDa record_{};
};

// Binds the full host (mode 0) before each test and checks the host's
// counters after it: objects made by the test body must all be gone.
class BoundaryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    int32_t strings_ = 0, ids_ = 0, blocks_ = 0, misuses_ = 0;
};

}  // namespace ebotest
