// Binding of the host services by IndDriverInit, across the module boundary:
// the driver looks the eight names up in whatever host module it is given.
#include "boundary.h"

namespace ebotest {
namespace {

class BindingTest : public BoundaryTest {
protected:
    // Binds the services of the host variant baseName (kept loaded for the
    // rest of the process) and answers the returned code; *status gets the
    // code written.
    int32_t BindVariant(const char *baseName, DriverStatus *status) {
        static std::vector<std::unique_ptr<ebohost::LoadedModule>> kept;
        auto module = std::make_unique<ebohost::LoadedModule>();
        std::string error;
        if (!module->Open(ModulePath(baseName), error)) {
            ADD_FAILURE() << error;
            return -1;
        }
        int32_t code = Api().IndDriverInit(module->HandleAddress(), 0, status);
        kept.push_back(std::move(module));
        return code;
    }

    void TearDown() override {
        Status st;
        Session().Bind(st.ptr());  // the full host again
        BoundaryTest::TearDown();
    }
};

TEST_F(BindingTest, FullHostBindsAndCopiesTextsBackThroughDaSetString) {
    Status st;
    EXPECT_EQ(Session().Bind(st.ptr()), EBODRIV_OK);
    EXPECT_EQ(st.code(), EBODRIV_OK);

    Driver d;
    HostString params("level=3");
    const char *before = params.get();
    Host().EboHostResetCalls();
    Api().IndSetLoggingParameters(d, params.ptr(), st.ptr());
    EXPECT_EQ(Host().EboHostCalls(EBOHOST_SET_STRING), 1);
    EXPECT_EQ(params.str(), "level=3");
    EXPECT_NE(params.get(), before);  // a fresh host copy replaced the old one
    EXPECT_EQ(Host().EboHostOwnsString(params.get()), 1);
}

TEST_F(BindingTest, HostWithoutDaDeleteGives60) {
    Status st;
    EXPECT_EQ(BindVariant("EboHostNoDelete", st.ptr()), EBODRIV_BIND_FAILED);
    EXPECT_EQ(st.code(), EBODRIV_BIND_FAILED);
}

TEST_F(BindingTest, HostWithoutDaSetStringBindsAndNoTextIsCopiedBack) {
    Status st;
    EXPECT_EQ(BindVariant("EboHostNoSetString", st.ptr()), EBODRIV_OK);
    EXPECT_EQ(st.code(), EBODRIV_OK);

    // The missing service is never called: copy-backs and messages are
    // skipped and the host's variables keep what they held.
    Driver d;
    HostString params("level=3");
    const char *before = params.get();
    Api().IndSetLoggingParameters(d, params.ptr(), st.ptr());
    EXPECT_EQ(st.code(), EBODRIV_NOT_SUPPORTED);
    EXPECT_EQ(params.get(), before);

    Status keyStatus;
    HostString key("k");
    Api().IndGetPersistentInstanceKey(d, nullptr, key.ptr(), keyStatus.ptr());
    EXPECT_EQ(keyStatus.code(), EBODRIV_BAD_PERSISTENT_KEY);
    EXPECT_EQ(keyStatus.raw_message(), nullptr);
    EXPECT_EQ(key.str(), "k");
}

TEST_F(BindingTest, NullHostModuleGives60) {
    Status st;
    EXPECT_EQ(Api().IndDriverInit(nullptr, 0, st.ptr()), EBODRIV_BIND_FAILED);
    void *noHandle = nullptr;
    EXPECT_EQ(Api().IndDriverInit(&noHandle, 0, st.ptr()), EBODRIV_BIND_FAILED);
    EXPECT_EQ(st.code(), EBODRIV_BIND_FAILED);
}

struct ModeCase {
    int16_t mode;
    int32_t code;
};

class DriverInitModeTest : public BoundaryTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DriverInitModeTest, ModeGivesCodeAndKeepsTheBinding) {
    Status st;
    EXPECT_EQ(Api().IndDriverInit(Session().host_module().HandleAddress(), GetParam().mode,
                                  st.ptr()),
              GetParam().code);
    EXPECT_EQ(st.code(), GetParam().code);
    // Whatever the mode, the services bound before stay bound.
    Driver d;
    HostString params("p");
    Api().IndSetLoggingParameters(d, params.ptr(), st.ptr());
    EXPECT_EQ(Host().EboHostOwnsString(params.get()), 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, DriverInitModeTest,
                         ::testing::Values(ModeCase{0, EBODRIV_OK}, ModeCase{1, EBODRIV_OK},
                                           ModeCase{2, EBODRIV_BAD_MODE},
                                           ModeCase{-1, EBODRIV_BAD_MODE},
                                           ModeCase{32767, EBODRIV_BAD_MODE}));

TEST_F(BindingTest, ModeOneBindsNothing) {
    // Mode 1 ignores the module it is given: the full host stays bound even
    // when a host without DaDelete is passed.
    static ebohost::LoadedModule noDelete;
    std::string error;
    ASSERT_TRUE(noDelete.IsOpen() || noDelete.Open(ModulePath("EboHostNoDelete"), error))
        << error;
    Status st;
    EXPECT_EQ(Api().IndDriverInit(noDelete.HandleAddress(), 1, st.ptr()), EBODRIV_OK);
    Driver d;
    HostString params("p");
    Api().IndSetLoggingParameters(d, params.ptr(), st.ptr());
    EXPECT_EQ(Host().EboHostOwnsString(params.get()), 1);
}

TEST_F(BindingTest, NullStatusIsNotWritten) {
    EXPECT_EQ(Api().IndDriverInit(Session().host_module().HandleAddress(), 0, nullptr),
              EBODRIV_OK);
    EXPECT_EQ(Api().IndDriverInit(nullptr, 5, nullptr), EBODRIV_BAD_MODE);
}

}  // namespace
}  // namespace ebotest
