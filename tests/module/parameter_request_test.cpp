// Parameter requests through IndGetParameter: the response frames of the three
// methods, and which Initialize calls leave methods registered.
#include "boundary.h"

namespace ebotest {
namespace {

class ParameterRequestTest : public BoundaryTest {
protected:
    // IndGetParameter with request; answers the text the host's string holds
    // afterwards. code gets the status code (written over a 7).
    std::string Ask(EboDriver d, const std::string &request, int32_t *code = nullptr) {
        // Request and answer share one host string: the driver replaces the text in place, so it
        // is read after the call. It is returned as a std::string because the HostString ends with
        // this function.
        HostString text(request);
        Status st(7);
        Api().IndGetParameter(d, text.ptr(), st.ptr());
        if (code != nullptr) *code = st.code();
        return text.str();
    }
    // Builds the request around one method: "FilePathGet" with "" sends
    // <method><FilePathGet></FilePathGet></method>. The argument is inserted without escaping, so
    // markup characters in it would become part of the request.
    std::string Ask(EboDriver d, const char *method, const char *argument,
                    int32_t *code = nullptr) {
        return Ask(
            d, std::string("<method><") + method + ">" + argument + "</" + method + "></method>",
            code);
    }
    static std::string Response(const std::string &answer) {
        return "<method><response>" + answer + "</response></method>";
    }

    // Must stay declared before the two paths below, since members are initialized in declaration
    // order and both are built from it. The closing slash matters too: FilePathGet is expected to
    // answer with it, and a later test cuts the file name off at this length.
    const std::string directory_ = Fixture("parameters/");
    const std::string header_ = directory_ + "test.dat";
    const std::string unreadable_ = directory_ + "no_header.dat";
};

// The file name keeps its extension, the path ends with a slash, and the nice description gives a
// title and the full path. The argument "ignored" does not appear in the answer.
TEST_F(ParameterRequestTest, ThreeMethodsAnswerAboutTheFile) {
    Driver d;
    ASSERT_EQ(d.Open(header_), EBODRIV_OK);
    int32_t code = -1;
    EXPECT_EQ(Ask(d, "<method><FileNameGet></FileNameGet></method>", &code),
              Response("<filename>test.dat</filename>"));
    EXPECT_EQ(code, EBODRIV_OK);
    EXPECT_EQ(Ask(d, "FilePathGet", "", &code),
              Response("<filepath>" + directory_ + "</filepath>"));
    EXPECT_EQ(code, EBODRIV_OK);
    EXPECT_EQ(Ask(d, "NiceDescriptionGet", "ignored", &code),
              Response("<nicename>test</nicename><nicenamelong>" + header_ + "</nicenamelong>"));
    EXPECT_EQ(code, EBODRIV_OK);
}

// Method names are case-sensitive, and a name that matches nothing gives back its argument, not
// the whole request: "filenameget" with "arg" answers "arg". The code is still EBODRIV_OK, so a
// caller can tell this from a real answer by the missing response frame.
TEST_F(ParameterRequestTest, RequestsThatRunNoMethodAreCopiedBack) {
    Driver d;
    ASSERT_EQ(d.Open(header_), EBODRIV_OK);
    int32_t code = -1;
    EXPECT_EQ(Ask(d, "filenameget", "arg", &code), "arg");
    EXPECT_EQ(code, EBODRIV_OK);
    EXPECT_EQ(Ask(d, "<method><FileNameGet/></method>", &code), "");
    EXPECT_EQ(code, EBODRIV_OK);

    // With an XML declaration in front, the whole request comes back, although the same method
    // without it is answered.
    const std::string declared =
        "<?xml version=\"1.0\"?><method><FileNameGet></FileNameGet></method>";
    HostString text(declared);
    const char *before = text.get();
    Status st(7);
    // Reset after the host string is built, so the count of 1 covers the request alone.
    Host().EboHostResetCalls();
    Api().IndGetParameter(d, text.ptr(), st.ptr());
    EXPECT_EQ(text.str(), declared);
    EXPECT_NE(text.get(), before);  // a fresh copy, as after any request
    EXPECT_EQ(Host().EboHostCalls(EBOHOST_SET_STRING), 1);
    EXPECT_EQ(st.code(), EBODRIV_OK);
}

// A string holding null is replaced by an empty text. With no host string there is nowhere to
// write an answer, so the second call is checked by its code alone.
TEST_F(ParameterRequestTest, NullRequestIsTheEmptyText) {
    Driver d;
    ASSERT_EQ(d.Open(header_), EBODRIV_OK);
    HostString text(nullptr);
    Status st(7);
    Api().IndGetParameter(d, text.ptr(), st.ptr());
    EXPECT_EQ(text.str(), "");
    EXPECT_EQ(st.code(), EBODRIV_OK);
    Api().IndGetParameter(d, nullptr, st.ptr());
    EXPECT_EQ(st.code(), EBODRIV_OK);
}

// The argument "arg" makes the missing registration visible: it comes back bare instead of in a
// response frame. A file that cannot be read and a file that is absent both leave a new driver in
// this state.
TEST_F(ParameterRequestTest, NoMethodsBeforeInitializeOrAfterAnUnreadableFile) {
    Driver fresh;
    int32_t code = -1;
    EXPECT_EQ(Ask(fresh, "FileNameGet", "arg", &code), "arg");
    EXPECT_EQ(code, EBODRIV_OK);

    Driver unread;
    EXPECT_EQ(unread.Open(unreadable_), EBODRIV_FILE_ERROR);
    EXPECT_EQ(Ask(unread, "FileNameGet", "arg", &code), "arg");
    EXPECT_EQ(code, EBODRIV_OK);
    Driver missing;
    EXPECT_EQ(missing.Open(directory_ + "absent.dat"), EBODRIV_FILE_ERROR);
    EXPECT_EQ(Ask(missing, "NiceDescriptionGet", "", &code), "");
}

// Initialize reports EBODRIV_FILE_ERROR in both cases, yet the methods answer, so the code does
// not tell whether they are registered. The title is empty because no Initialize has succeeded,
// while the long name still holds the full path.
TEST_F(ParameterRequestTest, EmptyPathOrNoReaderStillRegisters) {
    Driver empty;
    Status st(EBODRIV_OK);
    Api().IndInitialize(empty, st.ptr());
    EXPECT_EQ(st.code(), EBODRIV_FILE_ERROR);
    EXPECT_EQ(Ask(empty, "FileNameGet", ""), Response("<filename></filename>"));
    EXPECT_EQ(Ask(empty, "FilePathGet", ""), Response("<filepath></filepath>"));

    Driver other;
    EXPECT_EQ(other.Open(directory_ + "notes.txt"), EBODRIV_FILE_ERROR);
    EXPECT_EQ(Ask(other, "FileNameGet", ""), Response("<filename>notes.txt</filename>"));
    EXPECT_EQ(
        Ask(other, "NiceDescriptionGet", ""),
        Response("<nicename></nicename><nicenamelong>" + directory_ + "notes.txt</nicenamelong>"));
}

TEST_F(ParameterRequestTest, FailedInitializeAfterSuccessKeepsTitle) {
    // An unreadable file leaves the earlier registrations; a path without a
    // reader registers anew. Both answer from the path now held, with the
    // title of the successful Initialize.
    for (const std::string &path : {unreadable_, directory_ + "notes.txt"}) {
        // A new driver for each path keeps the first failed Initialize from affecting the second
        // case.
        Driver d;
        ASSERT_EQ(d.Open(header_), EBODRIV_OK);
        EXPECT_EQ(d.Open(path), EBODRIV_FILE_ERROR);
        std::string name = path.substr(directory_.size());
        // For the unreadable file the methods were registered under test.dat but answer
        // no_header.dat, so the path is looked up at request time and not fixed at registration.
        EXPECT_EQ(Ask(d, "FileNameGet", ""), Response("<filename>" + name + "</filename>"));
        EXPECT_EQ(Ask(d, "NiceDescriptionGet", ""),
                  Response("<nicename>test</nicename><nicenamelong>" + path + "</nicenamelong>"));
    }
}

}  // namespace
}  // namespace ebotest
