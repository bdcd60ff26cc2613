// Text arguments across the boundary: the driver reads host strings, and
// writes into them only through DaSetString, only where the export copies a
// text back.
#include "boundary.h"

namespace ebotest {
namespace {

// The tests compare the pointer in a HostString before and after an export: DaSetString puts a new
// host copy there, so a changed pointer shows a copy-back even where the text stays equal.
class TextsTest : public BoundaryTest {};

TEST_F(TextsTest, SetParameterNeverChangesTheHostString) {
    Driver d;
    HostString path(Fixture("empty_header.dat"));
    const char *before = path.get();
    std::string text = path.str();
    Status st;
    // Resetting just before the export keeps earlier calls out of the count.
    Host().EboHostResetCalls();
    Api().IndSetParameter(d, path.ptr(), st.ptr());
    // Both checks are needed: the pointer reveals replacement by an equal copy, the text a write
    // in place.
    EXPECT_EQ(path.get(), before);
    EXPECT_EQ(path.str(), text);
    EXPECT_EQ(Host().EboHostCalls(EBOHOST_SET_STRING), 0);
}

TEST_F(TextsTest, GetParameterCopiesTheResultBackIntoTheRequest) {
    Driver d;
    HostString request("<method name=\"unknown\"/>");
    const char *before = request.get();
    Status st;
    Host().EboHostResetCalls();
    Api().IndGetParameter(d, request.ptr(), st.ptr());
    EXPECT_EQ(Host().EboHostCalls(EBOHOST_SET_STRING), 1);
    // The old text may be freed by now, so its address is compared but never read.
    EXPECT_NE(request.get(), before);
    EXPECT_EQ(Host().EboHostOwnsString(request.get()), 1);
}

TEST_F(TextsTest, SetLoggingParametersCopiesItsOwnTextBack) {
    Driver d;
    HostString params("trace=on;file=x.log");
    const char *before = params.get();
    Status st;
    Api().IndSetLoggingParameters(d, params.ptr(), st.ptr());
    EXPECT_EQ(st.code(), EBODRIV_NOT_SUPPORTED);
    EXPECT_NE(params.get(), before);
    EXPECT_EQ(params.str(), "trace=on;file=x.log");
}

TEST_F(TextsTest, CopyBackIntoAHostStringHoldingNullGivesAHostCopy) {
    Driver d;
    HostString params(nullptr);
    Status st;
    Api().IndSetLoggingParameters(d, params.ptr(), st.ptr());
    ASSERT_FALSE(params.IsNull());
    EXPECT_EQ(params.str(), "");
    EXPECT_EQ(Host().EboHostOwnsString(params.get()), 1);
}

TEST_F(TextsTest, HostStringsBeyondSevenBitsPassUnchanged) {
    Driver d;
    // The literal is split because a hex escape takes every hex digit that follows; unsplit, it
    // would swallow the "da" of "daten".
    const char latin1[] = "Me\xdf" "daten \xe4\xf6\xfc";
    HostString params(latin1);
    Status st;
    Api().IndSetLoggingParameters(d, params.ptr(), st.ptr());
    EXPECT_EQ(params.str(), latin1);
}

}  // namespace
}  // namespace ebotest
