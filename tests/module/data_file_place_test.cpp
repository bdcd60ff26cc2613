// A header's data files lie beside the header, wherever the process's
// current directory is when the values are read: a header opened by a
// relative path keeps reading the files of its own directory after the host
// changes directory, never files of the same name in the new one.
#include <filesystem>
#include <string>
#include <vector>

#include "boundary.h"
#include "../common/scratch_dir.h"
#include "value_access.h"

namespace ebotest {
namespace {

using testing_support::ScratchDir;

std::string Real64(std::initializer_list<double> values) {
    std::string out;
    for (double v : values) out.append(reinterpret_cast<const char *>(&v), sizeof v);
    return out;
}

const char kHeader[] =
    "#BEGINGLOBALHEADER\r\n1,WINDOWS\r\n#ENDGLOBALHEADER\r\n"
    "#BEGINCHANNELHEADER\r\n200,c\r\n210,EXPLICIT\r\n211,rel.dat\r\n214,REAL64\r\n220,3\r\n"
    "#ENDCHANNELHEADER\r\n";

// Changes the current directory for a test and restores it afterwards.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::string &dir) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~CurrentDirectory() { std::filesystem::current_path(saved_); }
    void Change(const std::string &dir) { std::filesystem::current_path(dir); }

private:
    std::filesystem::path saved_;
};

class DataFilePlaceTest : public BoundaryTest {};

TEST_F(DataFilePlaceTest, RelativeHeaderReadsItsOwnDataFileAfterTheHostChangesDirectory) {
    ScratchDir home, elsewhere;
    home.Write("m.dat", kHeader);
    home.Write("rel.dat", Real64({1, 2, 3}));
    // A decoy of the same names in the directory the host moves to.
    elsewhere.Write("m.dat", kHeader);
    elsewhere.Write("rel.dat", Real64({42, 43, 44}));

    CurrentDirectory cwd(home.Path());
    Driver d;
    ASSERT_EQ(d.Open("m.dat"), EBODRIV_OK);
    cwd.Change(elsewhere.Path());
    // The first read of the values happens here, in the other directory.
    int32_t code = -1;
    EXPECT_EQ(SequenceValues(d, 0, 1, 3, &code), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(code, EBODRIV_OK);
    OwnedId channel = InstanceAt(d, "EBOChannel", 0);
    ValueRecord maximum("maximum");
    ASSERT_EQ(GetValues(d, channel.get(), maximum), EBODRIV_OK);
    EXPECT_EQ(Doubles(maximum), std::vector<double>{3});
}

}  // namespace
}  // namespace ebotest
