// The operations this driver leaves to the base class, through the exports:
// code 61, the message as the host left it; SwitchLoggingOff sets nothing.
#include "boundary.h"

#include <functional>

namespace ebotest {
namespace {

// Reduces an export to a call taking just the driver and the status, so one test body can run
// exports whose parameter lists differ.
struct UnsupportedCall {
    const char *name;
    std::function<void(EboDriver, DriverStatus *)> call;
};

// Instance and value arguments are null because each call is expected to be refused; an export
// that gains an implementation no longer fits this table.
const UnsupportedCall kUnsupported[] = {
    {"IndSaveModel", [](EboDriver d, DriverStatus *s) { Api().IndSaveModel(d, nullptr, nullptr, s); }},
    {"IndCreateInstance",
     [](EboDriver d, DriverStatus *s) {
         // Named locals keep the strings alive until the export has returned.
         HostString b("EBOChannel"), c("new");
         Api().IndCreateInstance(d, nullptr, b.ptr(), c.ptr(), nullptr, nullptr, s);
     }},
    {"IndDeleteInstance", [](EboDriver d, DriverStatus *s) { Api().IndDeleteInstance(d, nullptr, s); }},
    {"IndSetValues", [](EboDriver d, DriverStatus *s) { Api().IndSetValues(d, nullptr, nullptr, s); }},
    {"IndSetChannelLength",
     [](EboDriver d, DriverStatus *s) {
         HostString b("x");
         Api().IndSetChannelLength(d, nullptr, b.ptr(), nullptr, s);
     }},
    {"IndInsertInChannel",
     [](EboDriver d, DriverStatus *s) {
         HostString b("x");
         Api().IndInsertInChannel(d, nullptr, b.ptr(), nullptr, nullptr, s);
     }},
    {"IndDeleteInChannel",
     [](EboDriver d, DriverStatus *s) {
         HostString b("x");
         Api().IndDeleteInChannel(d, nullptr, b.ptr(), nullptr, nullptr, s);
     }},
    {"IndSetLoggingParameters",
     [](EboDriver d, DriverStatus *s) {
         HostString p("level=1");
         Api().IndSetLoggingParameters(d, p.ptr(), s);
     }},
};

class UnsupportedExportTest : public BoundaryTest,
                              public ::testing::WithParamInterface<UnsupportedCall> {};

TEST_P(UnsupportedExportTest, Gives61AndKeepsTheMessage) {
    Driver d;
    // Starting from code 0 makes a status that was never set differ from the expected 61.
    Status st(0, "earlier");
    const char *message = st.raw_message();
    GetParam().call(d, st.ptr());
    EXPECT_EQ(st.code(), EBODRIV_NOT_SUPPORTED);
    // The pointer comparison catches a message replaced by an equal text, the text comparison one
    // overwritten in place.
    EXPECT_EQ(st.raw_message(), message);
    EXPECT_EQ(st.message(), "earlier");
}

// The names become test name suffixes, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Exports, UnsupportedExportTest, ::testing::ValuesIn(kUnsupported),
                         [](const auto &info) { return std::string(info.param.name); });

class DefaultsTest : public BoundaryTest {};

TEST_F(DefaultsTest, SwitchLoggingOffCallsNoHostService) {
    Driver d;
    // Reset after the driver exists, so that host calls made while creating it are not counted.
    Host().EboHostResetCalls();
    Api().IndSwitchLoggingOff(d, nullptr, nullptr);
    for (int32_t service = 0; service < EBOHOST_SERVICE_COUNT; ++service)
        EXPECT_EQ(Host().EboHostCalls(service), 0) << service;
}

}  // namespace
}  // namespace ebotest
