// The reference host's services behave as a real host's do, and its counters
// see what a driver leaves behind; the leak checks of every module test rest
// on them.
#include "boundary.h"

#include <cstring>

namespace ebotest {
namespace {

TEST(ReferenceHost, SetStringCopiesAndFreesOnlyWhatTheHostMade) {
    const HostApi &h = Host();
    int32_t strings = h.EboHostLiveStrings(), misuses = h.EboHostMisuses();
    char literal[] = "program text";
    char *variable = literal;  // a variable of the host's program, not a host copy
    const char *text = "first";
    h.DaSetString(&variable, &text);
    EXPECT_STREQ(variable, "first");
    EXPECT_NE(variable, text);
    EXPECT_EQ(h.EboHostOwnsString(variable), 1);
    EXPECT_STREQ(literal, "program text");  // left alone
    text = "second";
    h.DaSetString(&variable, &text);  // frees the first copy
    EXPECT_EQ(h.EboHostLiveStrings(), strings + 1);
    const char *none = nullptr;
    h.DaSetString(&variable, &none);  // a null text is the empty text
    EXPECT_STREQ(variable, "");
    h.EboHostFreeString(variable);
    EXPECT_EQ(h.EboHostLiveStrings(), strings);
    EXPECT_EQ(h.EboHostMisuses(), misuses);
}

TEST(ReferenceHost, BlocksHaveTheWidthOfTheirType) {
    const HostApi &h = Host();
    struct {
        int32_t type;
        size_t width;
    } types[] = {{1, 1}, {2, 2}, {3, 4}, {4, 8}, {5, 4}, {6, 8}, {7, 16}, {8, sizeof(char *)},
                 {9, sizeof(uintptr_t)}};
    int32_t blocks = h.EboHostLiveBlocks(), misuses = h.EboHostMisuses();
    // Small blocks from the heap, and blocks of many megabytes, which the
    // host maps from the system.
    for (const int32_t count : {3, 1 << 20}) {
        for (const auto &t : types) {
            SCOPED_TRACE(testing::Message() << "type " << t.type << ", " << count << " elements");
            void *block = h.DaNew(t.type, count);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(h.EboHostBlockType(block), t.type);
            EXPECT_EQ(h.EboHostBlockCount(block), count);
            const size_t bytes = static_cast<size_t>(count) * t.width;
            if (t.type == 8) {
                // The texts of a string block start null; only they are zeroed,
                // the service promises room for the elements, not zeroes.
                char **texts = static_cast<char **>(block);
                EXPECT_EQ(texts[0], nullptr);
                EXPECT_EQ(texts[count - 1], nullptr);
            } else {
                std::memset(block, 0x5a, bytes);  // writable to its last byte (the sanitizers check)
            }
            h.DaDelete(t.type, block);
        }
    }
    EXPECT_EQ(h.EboHostLiveBlocks(), blocks);
    EXPECT_EQ(h.EboHostMisuses(), misuses);
}

TEST(ReferenceHost, StringBlocksHoldHostCopiesFreedWithTheBlock) {
    const HostApi &h = Host();
    int32_t strings = h.EboHostLiveStrings(), misuses = h.EboHostMisuses();
    void *block = h.DaNew(EBODRIV_DT_STRING, 2);
    const char *texts[] = {"a", nullptr};
    h.DaSetStringArray(block, texts, 2);
    char **slots = static_cast<char **>(block);
    EXPECT_STREQ(slots[0], "a");
    EXPECT_STREQ(slots[1], "");
    EXPECT_EQ(h.EboHostLiveStrings(), strings + 2);
    h.DaDelete(EBODRIV_DT_STRING, block);
    EXPECT_EQ(h.EboHostLiveStrings(), strings);
    EXPECT_EQ(h.EboHostMisuses(), misuses);
}

TEST(ReferenceHost, IdsCarryTheirEntityAndKeyInTheHostsCopies) {
    const HostApi &h = Host();
    int32_t ids = h.EboHostLiveIds();
    std::string name = "Channel 1", entity = "EBOChannel";
    const char *n = name.c_str(), *e = entity.c_str();
    ToInstExIdDa *id = h.CreateToInstExIdDa(&n, 42, &e, nullptr);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->key, 42u);
    EXPECT_STREQ(id->entity, "EBOChannel");
    EXPECT_NE(id->entity, e);
    EXPECT_STREQ(h.EboHostIdName(id), "Channel 1");
    EXPECT_EQ(h.EboHostLiveIds(), ids + 1);
    h.DeleteToInstExIdDa(id);
    EXPECT_EQ(h.EboHostLiveIds(), ids);
    EXPECT_EQ(h.EboHostIdName(id), nullptr);
}

TEST(ReferenceHost, ReleasingWhatTheHostDidNotMakeIsAMisuse) {
    const HostApi &h = Host();
    int32_t misuses = h.EboHostMisuses();
    int local = 0;
    h.DaDelete(EBODRIV_DT_LONG, &local);
    ToInstExIdDa fake{};
    h.DeleteToInstExIdDa(&fake);
    void *block = h.DaNew(EBODRIV_DT_LONG, 1);
    h.DaDelete(EBODRIV_DT_DOUBLE, block);  // wrong type code: freed, counted
    EXPECT_EQ(h.EboHostMisuses(), misuses + 3);
}

TEST(ReferenceHost, InjectedFailuresHitTheNthCallOnce) {
    const HostApi &h = Host();
    int32_t injected = h.EboHostInjectedFailures();
    h.EboHostFailDaNewAt(2);
    void *first = h.DaNew(EBODRIV_DT_BYTE, 1);
    void *second = h.DaNew(EBODRIV_DT_BYTE, 1);
    void *third = h.DaNew(EBODRIV_DT_BYTE, 1);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    h.DaDelete(EBODRIV_DT_BYTE, first);
    h.DaDelete(EBODRIV_DT_BYTE, third);

    h.EboHostFailCreateIdAt(1);
    const char *text = "x";
    EXPECT_EQ(h.CreateToInstExIdDa(&text, 1, &text, nullptr), nullptr);
    EXPECT_EQ(h.EboHostInjectedFailures(), injected + 2);
}

}  // namespace
}  // namespace ebotest
