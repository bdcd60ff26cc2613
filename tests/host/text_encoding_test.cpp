// Driver texts in a single-byte code page become valid UTF-8, on Linux
// through iconv and on Windows through MultiByteToWideChar.
#include "text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace ebohost {
namespace {

TEST(TextEncoding, CodePagesConvertToUtf8) {
    const struct {
        const char *encoding;
        std::string text, utf8;
    } cases[] = {
        {"Windows-1252", "Pr\xFC" "fstand", "Prüfstand"},
        {"Windows-1252", "[m/s\xB2]", "[m/s²]"},
        {"Windows-1252", "\x80 5", "€ 5"},
        {"CP850", "\x81" "ber", "über"},
        {"ISO-8859-15", "\xA4", "€"},
        {"UTF-8", "Prüfstand", "Prüfstand"},
        {"Windows-1252", "plain ASCII", "plain ASCII"},
    };
    for (const auto &c : cases) {
        TextEncoding encoding;
        std::string error;
        ASSERT_TRUE(encoding.Open(c.encoding, error)) << c.encoding << ": " << error;
        EXPECT_EQ(encoding.ToUtf8(c.text), c.utf8) << c.encoding;
        EXPECT_EQ(encoding.name(), c.encoding);
    }
}

TEST(TextEncoding, UndefinedBytesBecomeTheReplacementCharacter) {
    TextEncoding utf8;
    std::string error;
    ASSERT_TRUE(utf8.Open("UTF-8", error));
    // A Windows-1252 text read as UTF-8, a cut sequence, an overlong form.
    EXPECT_EQ(utf8.ToUtf8("Pr\xFC" "f"), "Pr\xEF\xBF\xBD" "f");
    EXPECT_EQ(utf8.ToUtf8("end \xE2\x82"), "end \xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(utf8.ToUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(ValidUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a surrogate

    TextEncoding cp1252;
    ASSERT_TRUE(cp1252.Open("Windows-1252", error));
    // 0x81 is no character of Windows-1252: whatever the platform makes of
    // it, the result is valid UTF-8 and the rest of the text survives.
    const std::string out = cp1252.ToUtf8("a\x81" "b\xFC");
    EXPECT_EQ(ValidUtf8(out), out);
    EXPECT_EQ(out.substr(0, 1), "a");
    EXPECT_EQ(out.substr(out.size() - 3), "b\xC3\xBC");
}

TEST(TextEncoding, AnUnknownCodePageIsRefusedWithItsName) {
    TextEncoding encoding;
    std::string error;
    EXPECT_FALSE(encoding.Open("NO-SUCH-PAGE", error));
    EXPECT_NE(error.find("unsupported encoding NO-SUCH-PAGE"), std::string::npos) << error;
}

}  // namespace
}  // namespace ebohost
