// The defaults of ToDriverExDa: for each operation a driver may leave out,
// its debug text, the outputs it resets, its code and whether it sets a
// message.
#include "fake_host.h"
#include "plugin/driver_base.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using plugin::ToDriverExDa;

// A driver that defines only the operations that have no default.
class BareDriver : public ToDriverExDa {
public:
    BareDriver() : ToDriverExDa(0, nullptr) {}
    // These overrides do nothing or return a fixed value, so any debug text, status code or
    // message the tests observe comes from the base class.
    void Initialize(DriverStatus *) override {}
    void ParameterSet(std::string &, DriverStatus *) override {}
    void ModelLoad(char **, int32_t, DriverStatus *) override {}
    int32_t DetermineSupportedFunctions(int32_t) override { return 0; }
    int32_t IsInstanceIdValid(ToInstExIdDa *) override { return 1; }
    void ValuesGet(ToInstExIdDa *, ToValueDa *, DriverStatus *) override {}
    void ValuesCount(ToInstExIdDa *, std::string &, int32_t *, DriverStatus *) override {}
};

// Differs from 0, 22 and 61, the codes the tests expect to be written, so a record still holding 7
// shows that no code was stored.
constexpr int32_t kUntouched = 7;

// One row of the table. The operation name goes into both the expected debug text and the test
// name, so it must match the method's spelling exactly and be unique among the rows.
struct DefaultCase {
    const char *operation;
    int32_t code;         // kUntouched: the status record is not involved
    const char *message;  // null: the message stays as it was
    // Must call just one operation, because the test body accepts exactly one debug text. Output
    // arguments are local to each lambda, so the lambda checks them itself.
    std::function<void(ToDriverExDa &, DriverStatus *)> call;
};

class DriverBaseDefaultTest : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(DriverBaseDefaultTest, WritesDebugTextOutputsCodeAndMessage) {
    const DefaultCase &c = GetParam();
    // Has to exist before the call, so that the message service is bound, and to outlive the
    // checks, because a message that was set points into a string the host owns.
    unittest::FakeHost host;
    unittest::DebugCapture debug;
    BareDriver driver;
    // The address of this buffer serves as the marker for an unchanged message.
    char before[] = "earlier message";
    DriverStatus status{kUntouched, before};

    c.call(driver, &status);

    // For ModelSave this gives "Vaultline plugin: ToDriverExDa::ModelSave not implemented".
    // Comparing whole vectors also fails on a missing or a second text.
    std::string text = std::string("Vaultline plugin: ToDriverExDa::") + c.operation +
                       " not implemented";
    EXPECT_EQ(debug.texts(), std::vector<std::string>{text});
    EXPECT_EQ(status.code, c.code);
    if (c.message == nullptr) {
        // Compares addresses, not characters, so even a new string with the same text would fail.
        EXPECT_EQ(status.message, before);
        EXPECT_EQ(host.set_string_calls(), 0);
    } else {
        ASSERT_NE(status.message, nullptr);
        EXPECT_STREQ(status.message, c.message);
        EXPECT_EQ(host.set_string_calls(), 1);
    }
}

// C++ does not convert a void * implicitly to another object pointer type, so calls that need a
// ToInstExIdDa * pass a plain nullptr instead.
void *const X = nullptr;  // an ignored argument

// Outputs that a default resets start with a value other than the reset one; otherwise a default
// that writes nothing would pass as well.
const DefaultCase kDefaults[] = {
    {"ParameterGet", 61, nullptr,
     [](ToDriverExDa &d, DriverStatus *s) {
         std::string text = "<request/>";
         d.ParameterGet(text, s);
         EXPECT_EQ(text, "");
     }},
    {"ModelSave", 61, nullptr, [](ToDriverExDa &d, DriverStatus *s) { d.ModelSave(X, X, s); }},
    {"InstancesCount", 22, "Please implement InstancesCount.\n",
     [](ToDriverExDa &d, DriverStatus *s) {
         std::string e = "EBOChannel", second;
         // Starts at 99 so that the 0 checked below must have been written by the call.
         int32_t count = 99;
         d.InstancesCount(e, second, 0, &count, s);
         EXPECT_EQ(count, 0);
     }},
    {"InstancesGet", 22, "Please implement InstancesGet.\n",
     [](ToDriverExDa &d, DriverStatus *s) {
         std::string e = "EBOChannel", second;
         // n starts at 5, the number of slots in ids, and must come back as 0: no instances
         // delivered.
         int32_t skipped = 3, n = 5;
         uintptr_t ids[5] = {};
         d.InstancesGet(e, second, 0, 5, &skipped, ids, &n, s);
         EXPECT_EQ(n, 0);
     }},
    {"InstanceCreate", 61, nullptr,
     [](ToDriverExDa &d, DriverStatus *s) {
         std::string b, c;
         d.InstanceCreate(X, b, c, X, X, s);
     }},
    {"InstanceDelete", 61, nullptr,
     [](ToDriverExDa &d, DriverStatus *s) { d.InstanceDelete(X, s); }},
    {"ValuesSet", 61, nullptr, [](ToDriverExDa &d, DriverStatus *s) { d.ValuesSet(X, X, s); }},
    {"ChannelLengthSet", 61, nullptr,
     [](ToDriverExDa &d, DriverStatus *s) {
         std::string b;
         d.ChannelLengthSet(X, b, X, s);
     }},
    {"ChannelInsertIn", 61, nullptr,
     [](ToDriverExDa &d, DriverStatus *s) {
         std::string b;
         d.ChannelInsertIn(X, b, X, X, s);
     }},
    {"ChannelDeleteIn", 61, nullptr,
     [](ToDriverExDa &d, DriverStatus *s) {
         std::string b;
         d.ChannelDeleteIn(X, b, X, X, s);
     }},
    {"Refresh", kUntouched, nullptr,
     [](ToDriverExDa &d, DriverStatus *) { EXPECT_FALSE(d.Refresh()); }},
    {"GetPersistentInstanceKey", 61,
     "VL Plugin: This interface does not support the GetPersistentInstanceKey method!",
     [](ToDriverExDa &d, DriverStatus *s) {
         std::string key = "old key";
         d.GetPersistentInstanceKey(nullptr, key, s);
         EXPECT_EQ(key, "");
     }},
    {"GetInstanceByPersistentInstanceKey", 61,
     "VL Plugin: This interface does not support the GetInstanceByPersistentInstanceKey "
     "method!",
     [](ToDriverExDa &d, DriverStatus *s) {
         std::string key = "EBOChannel|1";
         // Only the address of marker matters: id is passed by address, so the default could
         // replace it, and the check shows that it did not.
         ToInstExIdDa marker{};
         ToInstExIdDa *id = &marker;
         d.GetInstanceByPersistentInstanceKey(key, &id, s);
         EXPECT_EQ(id, &marker);  // the id output is not written
     }},
    {"SwitchLoggingOff", kUntouched, nullptr,
     [](ToDriverExDa &d, DriverStatus *) { d.SwitchLoggingOff(X, X); }},
    {"SetLoggingParameters", 61, nullptr,
     [](ToDriverExDa &d, DriverStatus *s) {
         // Unlike the text of ParameterGet, this one must keep its content although the code is 61
         // too.
         std::string text = "level=2";
         d.SetLoggingParameters(text, s);
         EXPECT_EQ(text, "level=2");
     }},
};

// Names each test after its operation instead of an index. GoogleTest requires these names to be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Defaults, DriverBaseDefaultTest, ::testing::ValuesIn(kDefaults),
                         [](const auto &info) { return std::string(info.param.operation); });

TEST(DriverBaseDefaults, SilentDefaults) {
    unittest::DebugCapture debug;
    BareDriver driver;
    for (int32_t number : {-1, 0, 1, 6, 100}) EXPECT_EQ(driver.DetermineSupportedFilterOp(number), 0);
    // Starts at 7, so the 0 expected after SetDefaults proves that success is stored and not
    // merely left over.
    DriverStatus status{kUntouched, nullptr};
    driver.SetDefaults(nullptr, 0, &status);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(debug.texts().empty());
}

// The debug text does not depend on the pointers: three calls still give three texts. Without a
// status record there is nowhere to put a message, so the bound string service must stay unused.
TEST(DriverBaseDefaults, NullOutputsAndStatusAreNotWritten) {
    unittest::FakeHost host;
    unittest::DebugCapture debug;
    BareDriver driver;
    std::string e, second;
    driver.InstancesCount(e, second, 0, nullptr, nullptr);
    driver.InstancesGet(e, second, 0, 1, nullptr, nullptr, nullptr, nullptr);
    driver.GetPersistentInstanceKey(nullptr, e, nullptr);
    EXPECT_EQ(host.set_string_calls(), 0);
    EXPECT_EQ(debug.texts().size(), 3u);
}

// Relies on the destructor of FakeHost putting back the earlier table entries, so that tests run
// before this one leave no fake service bound.
TEST(DriverBaseDefaults, MessageWithoutBoundDaSetStringIsSkipped) {
    // No host bound: the code is set, the message service is not called.
    unittest::DebugCapture debug;
    BareDriver driver;
    std::string e, second;
    int32_t count = 4;
    DriverStatus status{kUntouched, nullptr};
    driver.InstancesCount(e, second, 0, &count, &status);
    EXPECT_EQ(status.code, 22);
    EXPECT_EQ(status.message, nullptr);
}

}  // namespace
