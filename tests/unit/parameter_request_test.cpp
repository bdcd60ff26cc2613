/*
 * Checks the registry of named callbacks and the request handling built on it.
 * AnswerParameterRequest takes the method name and argument from the XML text, runs the callback
 * registered under that name and wraps its answer in a response element. One string carries the
 * request in and the answer out, and the code is written only when a callback ran. WrapCallback
 * makes this visible by bracketing its argument and returning a code chosen by the test.
 */
#include "xml/parameter_request.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "xml/callback_registry.h"

namespace {

// Answers code and wraps the text it was given, so that a test sees both the
// argument that reached it and where its answer went.
class WrapCallback : public xml::TOCallback {
public:
    // The counter is optional and not owned; when given, it must outlive the callback, whose
    // destructor increments it.
    explicit WrapCallback(int32_t code, int *destroyed = nullptr)
        : code_(code), destroyed_(destroyed) {}
    ~WrapCallback() override {
        if (destroyed_ != nullptr) ++*destroyed_;
    }
    int32_t Call(std::string &text) override {
        text = "[" + text + "]";
        return code_;
    }

private:
    int32_t code_;
    int *destroyed_;
};

TEST(TOCallbackRegistry, ReplacesAndReleasesEarlierCallbackIgnoresNull) {
    int destroyed = 0;
    {
        // The inner scope destroys the registry before the final count: replacing the first
        // callback makes it 1, and the registry's end releases the second for 2.
        xml::TOCallbackRegistry registry;
        registry.Register("M", std::make_unique<WrapCallback>(1, &destroyed));
        registry.Register("M", std::make_unique<WrapCallback>(2, &destroyed));
        EXPECT_EQ(destroyed, 1);
        // A null callback does not clear the entry: the call below still reaches the second one
        // and gets code 2.
        registry.Register("M", nullptr);
        std::string text = "t";
        int32_t code = -1;
        EXPECT_TRUE(registry.Invoke("M", text, code));
        EXPECT_EQ(code, 2);
        EXPECT_EQ(text, "[t]");
    }
    EXPECT_EQ(destroyed, 2);
}

TEST(TOCallbackRegistry, UnknownOrOtherCaseNameChangesNothing) {
    xml::TOCallbackRegistry registry;
    registry.Register("FileNameGet", std::make_unique<WrapCallback>(0));
    std::string text = "t";
    // Values no callback here would produce, so a failed lookup that wrote to either argument
    // would be noticed.
    int32_t code = 7;
    EXPECT_FALSE(registry.Invoke("filenameget", text, code));
    EXPECT_FALSE(registry.Invoke("", text, code));
    EXPECT_EQ(text, "t");
    EXPECT_EQ(code, 7);
}

// The handler is bound to the caller's own object by address, so what it stores in seen can be
// read from owner afterwards.
TEST(TOMemberCallback, RunsTheHandlerOnItsObject) {
    struct Owner {
        std::string seen;
        int32_t Handle(std::string &text) {
            seen = text;
            text = "answer";
            return 3;
        }
    } owner;
    xml::TOMemberCallback<Owner> callback(&owner, &Owner::Handle);
    std::string text = "argument";
    EXPECT_EQ(callback.Call(text), 3);
    EXPECT_EQ(owner.seen, "argument");
    EXPECT_EQ(text, "answer");
}

struct RequestCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char *label;
    const char *request;
    // False does not imply an untouched text: some refused requests leave only their argument
    // behind.
    bool ran;
    const char *text;  // the text afterwards
};

class ParameterRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(ParameterRequestTest, AnswersThroughTheRegistry) {
    const RequestCase &c = GetParam();
    xml::TOCallbackRegistry registry;
    // The two codes differ so that running Zeta in place of Wrap shows up as 6 where 5 is
    // expected.
    registry.Register("Wrap", std::make_unique<WrapCallback>(5));
    registry.Register("Zeta", std::make_unique<WrapCallback>(6));
    std::string text = c.request;
    int32_t code = -1;
    EXPECT_EQ(xml::AnswerParameterRequest(registry, text, code), c.ran);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(code, c.ran ? 5 : -1);
}

// The method is the element whose name sorts first, not the one written first: Wrap wins over an
// earlier Zeta. If that name is unknown there is no second try, so Alpha beside Wrap fails and
// leaves "a". Text that yields no filled method element stays as it was, while "plain" directly
// inside it ends as an empty text. Blanks around an argument are dropped, " a " arriving as "a".
INSTANTIATE_TEST_SUITE_P(
    Requests, ParameterRequestTest,
    ::testing::Values(
        RequestCase{"MethodRuns", "<method><Wrap>arg</Wrap></method>", true,
                    "<method><response>[arg]</response></method>"},
        RequestCase{"AnswerIsNotEscaped", "<method><Wrap><x a='1'>&</x></Wrap></method>", true,
                    "<method><response>[<x a='1'>&</x>]</response></method>"},
        RequestCase{"AttributesIgnored", "<method v='1'><Wrap k=\"2\"> a </Wrap></method>", true,
                    "<method><response>[a]</response></method>"},
        RequestCase{"SmallestNameIsTheMethod", "<method><Zeta>z</Zeta><Wrap>w</Wrap></method>",
                    true, "<method><response>[w]</response></method>"},
        RequestCase{"SmallestNameUnknown", "<method><Wrap>w</Wrap><Alpha>a</Alpha></method>", false,
                    "a"},
        RequestCase{"EmptyRequest", "", false, ""},
        RequestCase{"NoMethodElement", "<other><Wrap></Wrap></other>", false,
                    "<other><Wrap></Wrap></other>"},
        RequestCase{"EmptyMethodElement", "<method> </method>", false, "<method> </method>"},
        RequestCase{"Declaration", "<?xml version=\"1.0\"?><method><Wrap>a</Wrap></method>", false,
                    "<?xml version=\"1.0\"?><method><Wrap>a</Wrap></method>"},
        RequestCase{"NotXml", "FileNameGet", false, "FileNameGet"},
        RequestCase{"EmptyElementTag", "<method><Wrap/></method>", false, ""},
        RequestCase{"OtherLetterCase", "<method><wrap>arg</wrap></method>", false, "arg"},
        RequestCase{"MethodWithoutElements", "<method>plain</method>", false, ""}),
    [](const auto &info) { return std::string(info.param.label); });

}  // namespace
