// Header texts in the three encodings a header may be saved in, through the
// exports: single-byte as written, UTF-16 little-endian and UTF-8 with a
// byte-order mark. Texts reach the host in the single-byte code page (a
// character it lacks becomes '?'), and a text that came with a mark is
// converted already: an origin keyword without "WIN" converts no more.
#include <string>
#include <vector>

#include "boundary.h"
#include "../common/scratch_dir.h"
#include "value_access.h"

namespace ebotest {
namespace {

using testing_support::ScratchDir;

// The header in UTF-8: title "Prüfstand Ω" (Ω is in no single-byte code page
// the host uses), the origin keyword (without "WIN" for a DOS program), one
// channel named "Druck €".
const char kUtf8Title[] =
    "Pr\xC3\xBC"
    "fstand \xCE\xA9";
const char kUtf8Channel[] = "Druck \xE2\x82\xAC";

std::string Utf8Header(const std::string &origin) {
    return "#BEGINGLOBALHEADER\r\n"
           "1," +
           origin +
           "\r\n"
           "101,Pr\xC3\xBC"
           "fstand \xCE\xA9\r\n"
           "#ENDGLOBALHEADER\r\n"
           "#BEGINCHANNELHEADER\r\n"
           "200,Druck \xE2\x82\xAC\r\n"
           "210,IMPLICIT\r\n"
           "220,3\r\n"
           "#ENDCHANNELHEADER\r\n";
}

// UTF-8 to UTF-16 little-endian, for the characters of Utf8Header.
std::string Utf16Of(const std::string &utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        unsigned cp = c;
        size_t n = 1;
        if (c >= 0xE0) {
            cp = ((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
            n = 3;
        } else if (c >= 0xC0) {
            cp = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
            n = 2;
        }
        out.push_back(static_cast<char>(cp & 0xFF));
        out.push_back(static_cast<char>(cp >> 8));
        i += n;
    }
    return out;
}

struct EncodingCase {
    const char *name;
    std::string bytes;
    std::string title;    // as the host receives it
    std::string channel;  // name of channel 0
    std::string origin;   // origin keyword
};

std::ostream &operator<<(std::ostream &os, const EncodingCase &c) {
    return os << c.name;
}

std::vector<EncodingCase> Cases() {
    // The single-byte code page: ü is FC, € is 80; Ω has no place there.
    const std::string title =
        "Pr\xFC"
        "fstand ?";
    const std::string channel = "Druck \x80";
    return {
        {"utf8_with_mark", "\xEF\xBB\xBF" + Utf8Header("DOS-WRITER"), title, channel, "DOS-WRITER"},
        {"utf16_with_mark", "\xFF\xFE" + Utf16Of(Utf8Header("DOS-WRITER")), title, channel,
         "DOS-WRITER"},
        // Without a mark the bytes are single-byte text and pass as they are.
        {"utf8_without_mark", Utf8Header("WINDOWS"), kUtf8Title, kUtf8Channel, "WINDOWS"},
    };
}

class HeaderEncodingTest : public BoundaryTest,
                           public ::testing::WithParamInterface<EncodingCase> {};

std::string Text(EboDriver d, const char *entity, const char *attribute) {
    OwnedId id = InstanceAt(d, entity, 0);
    if (id == nullptr) return "<no instance>";
    ValueRecord record(attribute);
    if (GetValues(d, id.get(), record) != EBODRIV_OK || record.count() != 1) return "<no value>";
    return record.Text(0);
}

TEST_P(HeaderEncodingTest, TextsReachTheHostInTheSingleByteCodePage) {
    const EncodingCase &c = GetParam();
    ScratchDir dir;
    Driver d;
    ASSERT_EQ(d.Open(dir.Write("m.dat", c.bytes)), EBODRIV_OK);
    Status st;
    ASSERT_EQ(CountInstances(d, "EBOChannel", st.ptr()), 1);
    EXPECT_EQ(Text(d, "EBOMatrix", "title"), c.title);
    EXPECT_EQ(Text(d, "EBOChannel", "name"), c.channel);
    EXPECT_EQ(Text(d, "EBOMatrix", "origin_keyword"), c.origin);
}

INSTANTIATE_TEST_SUITE_P(Encodings, HeaderEncodingTest, ::testing::ValuesIn(Cases()),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ebotest
