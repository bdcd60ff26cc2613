// Files that change under an open driver: the header, a data file, the MME
// channel list or a channel file removed, emptied, cut in half, replaced by
// a directory or made unreadable, after Initialize, between two portions of
// values, or before Refresh. Nothing crashes, and nothing the driver can no
// longer read is reported as fresh: values come from the files as they are
// now (as a driver opened on them reads them) or are reported as not
// available (71); a Refresh that fails answers 0 and keeps the old state, one
// that succeeds gives the state of the files as they are now.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

#include "boundary.h"
#include "failure_loop.h"
#include "measurement_set.h"

namespace ebotest {
namespace {

namespace fs = std::filesystem;

enum class Target { Header, ChannelData, BlockData, MmeList, MmeChannel };
enum class Fault { Removed, Emptied, Halved, Directory, Unreadable };
enum class Moment { AfterInitialize, BetweenPortions, BeforeRefresh };

struct Case {
    Target target;
    Fault fault;
    Moment moment;
};

const char *Name(Target t) {
    switch (t) {
        case Target::Header:
            return "header";
        case Target::ChannelData:
            return "channel_data";
        case Target::BlockData:
            return "block_data";
        case Target::MmeList:
            return "mme_list";
        case Target::MmeChannel:
            return "mme_channel";
    }
    return "?";
}

const char *Name(Fault f) {
    switch (f) {
        case Fault::Removed:
            return "removed";
        case Fault::Emptied:
            return "emptied";
        case Fault::Halved:
            return "halved";
        case Fault::Directory:
            return "directory";
        case Fault::Unreadable:
            return "unreadable";
    }
    return "?";
}

const char *Name(Moment m) {
    switch (m) {
        case Moment::AfterInitialize:
            return "after_initialize";
        case Moment::BetweenPortions:
            return "between_portions";
        case Moment::BeforeRefresh:
            return "before_refresh";
    }
    return "?";
}

void PrintTo(const Case &c, std::ostream *os) {
    *os << Name(c.target) << " " << Name(c.fault) << " " << Name(c.moment);
}

bool IsMme(Target t) {
    return t == Target::MmeList || t == Target::MmeChannel;
}

// The file the driver reads only at Initialize and Refresh.
bool IsListFile(Target t) {
    return t == Target::Header || t == Target::MmeList;
}

const char *FileOf(Target t) {
    switch (t) {
        case Target::Header:
            return "faults.dat";
        case Target::ChannelData:
            return "faults.i16";
        case Target::BlockData:
            return "faults.r32";
        case Target::MmeList:
            return "faults.chn";
        case Target::MmeChannel:
            return "faults.001";
    }
    return "";
}

// The value portions read: the second reaches past the middle of the files,
// where a file cut in half ends.
struct Portions {
    Request first, second;
};

std::vector<Portions> PortionsOf(Target t) {
    std::vector<Portions> portions;
    auto values = [](int32_t position, int32_t start, int32_t requested) {
        return Request{.kind = RequestKind::GetValues,
                       .entity = "double_sequence",
                       .position = position,
                       .attribute = "values",
                       .start = start,
                       .requested = requested};
    };
    if (IsMme(t)) {
        for (int32_t p : {0, 1}) portions.push_back({values(p, 1, 2), values(p, 3, 4)});
    } else {
        for (int32_t p : {1, 2, 3}) portions.push_back({values(p, 1, 5), values(p, 9, 5)});
    }
    return portions;
}

// The requests answered from what Initialize or Refresh read: the header,
// the channel list, and the extents, which loading a channel computes (and
// which therefore have read the values of the channel before the fault).
std::vector<Request> HeldOf(Target t) {
    std::vector<Request> held = {
        {.kind = RequestKind::GetValues, .entity = "EBOMatrix", .attribute = "description"},
        {.kind = RequestKind::CountInstances, .entity = "EBOChannel"},
    };
    for (const Portions &p : PortionsOf(t)) {
        for (const char *attribute : {"no_of_values", "minimum", "maximum"}) {
            held.push_back({.kind = RequestKind::GetValues,
                            .entity = "EBOChannel",
                            .position = p.second.position,
                            .attribute = attribute});
        }
    }
    return held;
}

// Makes the file fail in the way given. Answers false when it cannot be made
// to fail that way here (a file made unreadable that can still be read, as
// for a user who may read everything).
bool Apply(Fault fault, const std::string &path) {
    switch (fault) {
        case Fault::Removed:
            return fs::remove(path);
        case Fault::Emptied:
            fs::resize_file(path, 0);
            return true;
        case Fault::Halved:
            fs::resize_file(path, fs::file_size(path) / 2);
            return true;
        case Fault::Directory:
            return fs::remove(path) && fs::create_directory(path);
        case Fault::Unreadable: {
            fs::permissions(path, fs::perms::none);
            std::ifstream probe(path, std::ios::binary);
            return !probe.is_open();
        }
    }
    return false;
}

std::string WithoutKeys(const std::string &text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        plain += text[i];
        if (text[i] == '#')
            while (i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))
                ++i;
    }
    return plain;
}

// Code 71 with the record as the host passed it.
bool IsNotAvailable(const Answer &a) {
    return a.code == 71 && a.text == "untouched";
}

// Values delivered, every one the double no-value default: values whose
// bytes are missing from their file.
bool AllNoValues(const Answer &a) {
    const std::string prefix = "type 6 count ";
    if (a.code != EBODRIV_OK || a.text.rfind(prefix, 0) != 0) return false;
    const size_t colon = a.text.find(':');
    if (colon == std::string::npos) return false;
    std::istringstream values(a.text.substr(colon + 1));
    double v = 0;
    int n = 0;
    while (values >> v) {
        if (v != 1.1111111e300) return false;
        ++n;
    }
    return n > 0;
}

// An answer about an instance that the files no longer have: nothing, the
// neutral number 0, or the extent of a channel without values.
bool CarriesNoValue(const Answer &a) {
    return a.text == "untouched" || a.text.find(" count 0") != std::string::npos ||
           a.text == "type 3 count 1: 0" || a.text == "type 6 count 1: 1.7976931348623157e+308" ||
           a.text == "type 6 count 1: -1.7976931348623157e+308";
}

class IoFaultTest : public BoundaryTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        BoundaryTest::SetUp();
        header_ = HeaderMeasurement::Write(dir_);
        mme_ = MmeMeasurement::Write(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir_.File(FileOf(GetParam().target)), fs::perms::owner_all, ignored);
        BoundaryTest::TearDown();
    }

    const std::string &PathOf(Target t) const { return IsMme(t) ? mme_ : header_; }

    // The answer of a driver opened on the files as they are now; unset when
    // such a driver cannot open them.
    struct Fresh {
        bool opened = false;
        std::vector<Answer> answers;
        std::string state;
    };
    Fresh FreshAnswers(const std::vector<Request> &requests) {
        Fresh fresh;
        Driver d;
        if (d.Open(PathOf(GetParam().target)) != EBODRIV_OK) return fresh;
        EXPECT_EQ(LoadApplicationModel(d), EBODRIV_OK);
        fresh.opened = true;
        for (const Request &r : requests) {
            RequestRunner runner(d, r);
            fresh.answers.push_back(runner.Ready() ? runner.Run() : Answer{});
        }
        fresh.state = WithoutKeys(ProbeState(d));
        return fresh;
    }

    testing_support::ScratchDir dir_;
    std::string header_, mme_;
};

TEST_P(IoFaultTest, NothingUnreadableIsReportedAsFresh) {
    const Case c = GetParam();
    Driver d;
    ASSERT_EQ(d.Open(PathOf(c.target)), EBODRIV_OK);
    ASSERT_EQ(LoadApplicationModel(d), EBODRIV_OK);

    std::vector<Request> requests;
    for (const Portions &p : PortionsOf(c.target)) requests.push_back(p.second);
    for (const Request &r : HeldOf(c.target)) requests.push_back(r);
    std::vector<std::unique_ptr<RequestRunner>> runners;
    std::vector<Answer> before;
    for (const Request &r : requests) {
        runners.push_back(std::make_unique<RequestRunner>(d, r));
        ASSERT_TRUE(runners.back()->Ready()) << r;
        before.push_back(runners.back()->Run());
    }
    const std::string stateBefore = ProbeState(d);

    if (c.moment == Moment::BetweenPortions) {
        for (const Portions &p : PortionsOf(c.target)) {
            RequestRunner first(d, p.first);
            const Answer answer = first.Run();
            EXPECT_EQ(answer.code, EBODRIV_OK) << p.first << ": " << answer;
        }
    }
    if (!Apply(c.fault, dir_.File(FileOf(c.target))))
        GTEST_SKIP() << "the file cannot be made " << Name(c.fault) << " here";

    // The listing file is held in memory; a Refresh reads it again.
    bool refreshed = false;
    if (c.moment == Moment::BeforeRefresh) {
        refreshed = Api().IndRefresh(d) == 1;
        if (IsListFile(c.target) && c.fault != Fault::Halved) {
            EXPECT_FALSE(refreshed) << "a file that cannot be read was read";
        }
    }
    const Fresh fresh = FreshAnswers(requests);
    if (c.moment == Moment::BeforeRefresh) {
        if (!refreshed) {
            EXPECT_EQ(ProbeState(d), stateBefore) << "a failed Refresh changed the state";
        } else {
            ASSERT_TRUE(fresh.opened) << "Refresh read a file that Initialize cannot";
            EXPECT_EQ(WithoutKeys(ProbeState(d)), fresh.state) << "Refresh left stale state";
        }
    }

    const size_t portions = PortionsOf(c.target).size();
    for (size_t i = 0; i < requests.size(); ++i) {
        const Answer answer = runners[i]->Run();
        SCOPED_TRACE(::testing::Message() << requests[i] << ": " << answer);
        const bool readNow = i < portions;  // values, read from their file at each request
        if (!refreshed && (IsListFile(c.target) || !readNow)) {
            // What Initialize read is held until a Refresh, and the files the
            // answer reads now are whole.
            EXPECT_EQ(answer, before[i]);
            continue;
        }
        const bool gone = fresh.opened && fresh.answers[i].code == Status::kUnwritten;
        if ((fresh.opened && answer == fresh.answers[i]) || (gone && CarriesNoValue(answer)))
            continue;
        // Not as the files are now: then only "not available" will do, or
        // values reported as no-values where their bytes are missing.
        EXPECT_TRUE(readNow && (IsNotAvailable(answer) || AllNoValues(answer)))
            << "stale answer; before the fault: " << before[i]
            << ", from the files now: " << (fresh.opened ? fresh.answers[i] : Answer{});
    }
    // The files come back: the driver reads them again.
    std::error_code ignored;
    fs::permissions(dir_.File(FileOf(c.target)), fs::perms::owner_all, ignored);
    fs::remove_all(dir_.File(FileOf(c.target)), ignored);
    HeaderMeasurement::Write(dir_);
    MmeMeasurement::Write(dir_);
    EXPECT_EQ(Api().IndRefresh(d), 1);
    for (size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(runners[i]->Run(), before[i]) << requests[i] << " after the files came back";
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (Target t : {Target::Header, Target::ChannelData, Target::BlockData, Target::MmeList,
                     Target::MmeChannel})
        for (Fault f :
             {Fault::Removed, Fault::Emptied, Fault::Halved, Fault::Directory, Fault::Unreadable})
            for (Moment m :
                 {Moment::AfterInitialize, Moment::BetweenPortions, Moment::BeforeRefresh})
                cases.push_back({t, f, m});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(FilesThatChange, IoFaultTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return std::string(Name(info.param.target)) + "_" +
                                    Name(info.param.fault) + "_" + Name(info.param.moment);
                         });

}  // namespace
}  // namespace ebotest
