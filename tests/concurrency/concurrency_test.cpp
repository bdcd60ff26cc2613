// Driver objects on eight threads at once, each thread with objects of its
// own, on files of its own and on files all threads share: opening, loading
// the model, browsing every entity with every attribute, reading values in
// ranges and refreshing, for a bounded time. Run under ThreadSanitizer
// (preset tsan) this shows data races in the module's process-wide state;
// everywhere it shows that concurrent use changes no answer and that
// instance keys stay unique across all threads. One object also serves calls
// from one thread after another.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "../common/header_text.h"
#include "../common/scratch_dir.h"
#include "boundary.h"

namespace ebotest {
namespace {

constexpr int kThreads = 8;
constexpr auto kRunTime = std::chrono::seconds(2);
constexpr int kMinRounds = 3;  // per thread, also on a slow machine

// ---- the files -------------------------------------------------------------

void Put16(std::string &bytes, int16_t v) {
    bytes.push_back(static_cast<char>(v & 0xFF));
    bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32f(std::string &bytes, float v) {
    char raw[4];
    std::memcpy(raw, &v, 4);
    bytes.append(raw, 4);
}

using mme_test::Key;
using mme_test::Lines;

// A header with an implicit time channel, an INT16 channel of its own data
// file and two REAL32 channels interleaved in a block file, and comments;
// variant shifts every value so that files of different threads differ.
void WriteMeasurement(const testing_support::ScratchDir &dir, const std::string &stem,
                      int variant) {
    const int count = 300;
    std::string ints, rows;
    for (int i = 0; i < count; ++i) {
        Put16(ints, static_cast<int16_t>(i * 7 - 1000 + variant));
        Put32f(rows, 0.5f * i + variant);
        Put32f(rows, i % 17 == 0 ? -9999.0f : 100.0f - i);
    }
    dir.Write(stem + ".i16", ints);
    dir.Write(stem + ".r32", rows);
    const std::string n = std::to_string(count);
    dir.Write(
        stem + ".dat",
        HeaderText(
            {.global = {"1,WINDOWS concurrency test", "2,1.0", "101,Run " + std::to_string(variant),
                        "102,first comment", "102,second", "103,tester", "104,01.02.2024",
                        "105,10:20:30", "106,one", "106,two", "110,dd.mm.yyyy hh:nn:ss",
                        "111,-9999", "112,High -> Low"},
             .channels = {{"200,Zeit", "202,s", "210,IMPLIZIT", "213,KANAL", "214,REAL64",
                           "220," + n, "240,0", "241,0.01", "260,Zeit"},
                          {"200,Kraft", "202,N", "210,EXPLIZIT", "211," + stem + ".i16",
                           "213,KANAL", "214,INT16", "220," + n, "221,1", "240,0.5", "241,2"},
                          {"200,Druck", "202,bar", "210,EXPLIZIT", "211," + stem + ".r32",
                           "213,BLOCK", "214,REAL32", "220," + n, "221,1", "222,2", "254,-9999"},
                          {"200,Weg", "202,mm", "210,EXPLIZIT", "211," + stem + ".r32", "213,BLOCK",
                           "214,REAL32", "220," + n, "221,2", "222,2", "254,-9999"}}}));
}

// An MME channel list with two channels of one timing and one of another.
void WriteMme(const testing_support::ScratchDir &dir, const std::string &stem) {
    dir.Write(stem + ".chn",
              Lines({Key("Number of channels", "3"), Key("Name of channel 001", "Head X"),
                     Key("Name of channel 002", "Head Y"), Key("Name of channel 003", "Chest")}));
    for (int c = 1; c <= 3; ++c) {
        std::vector<std::string> lines = {
            Key("Channel code", "CODE" + std::to_string(c)), Key("Unit", "g"),
            Key("Sampling interval", c == 3 ? "0.001" : "0.0001"),
            Key("Time of first sample", "-0.01"), Key("Number of samples", "120")};
        for (int i = 0; i < 120; ++i) lines.push_back(std::to_string(c * 0.25 * (i % 9) - 1));
        char name[16];
        std::snprintf(name, sizeof name, ".%03d", c);
        dir.Write(stem + name, Lines(lines));
    }
}

// ---- instance keys ---------------------------------------------------------

// Every key a driver object handed out, with the object and the instance it
// named (index -1 where only the entity is known: ids of relation values).
class KeyRegistry {
public:
    void Note(uint32_t key, int driver, const char *entity, int32_t index) {
        if (key == 0) return;
        std::lock_guard<std::mutex> lock(mutex_);
        auto [it, added] = owners_.try_emplace(key, Owner{driver, entity, index});
        if (added) return;
        Owner &owner = it->second;
        if (owner.index < 0) owner.index = index;
        bool same =
            owner.driver == driver && owner.entity == entity && (index < 0 || owner.index == index);
        if (!same)
            ADD_FAILURE() << "key " << key << " named " << owner.entity << " " << owner.index
                          << " of driver " << owner.driver << " and " << entity << " " << index
                          << " of driver " << driver;
    }
    size_t size() {
        std::lock_guard<std::mutex> lock(mutex_);
        return owners_.size();
    }

private:
    struct Owner {
        int driver;
        std::string entity;
        int32_t index;
    };
    std::mutex mutex_;
    std::unordered_map<uint32_t, Owner> owners_;
};

// ---- browsing --------------------------------------------------------------

const std::map<std::string, std::vector<const char *>> &Attributes() {
    static const std::map<std::string, std::vector<const char *>> attributes = {
        {"EBOMatrix",
         {"name", "id", "description", "filename", "measurement_quantities", "submatrices",
          "dataset_comments", "origin_keyword", "revision_number", "time_format", "novalue",
          "byte_order", "font_name", "font_size", "title", "author", "date", "time"}},
        {"EBOChannel",
         {"name",         "id",          "description",   "unit_string",     "filename",
          "storage_mode", "bitmask",     "no_of_values",  "pointer_1st_val", "offset_for_block",
          "novalues",     "monotone",    "novalue",       "display",         "minimum",
          "maximum",      "datatype",    "local_columns", "measurement",     "channelnumber",
          "chndatatype",  "ChnAttrInt1", "ChnAttrTxt1",   "ChnAttrVal1"}},
        {"submatrix", {"name", "id", "number_of_rows", "local_columns", "measurement"}},
        {"localcolumn",
         {"name", "id", "independent", "minimum", "maximum", "sequence_representation",
          "generation_parameters", "values", "submatrix", "measurement_quantity"}},
        {"double_sequence", {"values"}},
        {"DataSetComment", {"name", "description", "CommentIndex", "EBOMatrix", "id"}},
        {"environment", {"name"}},
        {"name_map", {"name"}},
        {"attribute_map", {"name"}},
    };
    return attributes;
}

void AppendValues(std::string &out, const ValueRecord &record, int driver, KeyRegistry &keys,
                  bool withValues) {
    const ToValueDa &r = record.record();
    out += " t" + std::to_string(r.type) + " n" + std::to_string(r.count);
    if (r.data == nullptr || !withValues) return;
    char number[64];
    for (int32_t i = 0; i < r.count; ++i) {
        switch (r.type) {
            case EBODRIV_DT_BYTE:
                out += " " + std::to_string(static_cast<const uint8_t *>(r.data)[i]);
                break;
            case EBODRIV_DT_SHORT:
                out += " " + std::to_string(static_cast<const int16_t *>(r.data)[i]);
                break;
            case EBODRIV_DT_LONG:
                out += " " + std::to_string(static_cast<const int32_t *>(r.data)[i]);
                break;
            case EBODRIV_DT_LONGLONG:
                out += " " + std::to_string(static_cast<const int64_t *>(r.data)[i]);
                break;
            case EBODRIV_DT_FLOAT:
                std::snprintf(number, sizeof number, " %.9g",
                              static_cast<const float *>(r.data)[i]);
                out += number;
                break;
            case EBODRIV_DT_DOUBLE:
                std::snprintf(number, sizeof number, " %.17g",
                              static_cast<const double *>(r.data)[i]);
                out += number;
                break;
            case EBODRIV_DT_DATE: {
                const DateValue &date = static_cast<const DateValue *>(r.data)[i];
                std::snprintf(number, sizeof number, " %.17g/%.17g", date.seconds, date.fraction);
                out += number;
                break;
            }
            case EBODRIV_DT_STRING:
                out += " '" + record.Text(i) + "'";
                break;
            case EBODRIV_DT_INSTANCE: {
                ToInstExIdDa *id = record.Id(i);
                if (id == nullptr) {
                    out += " null";
                    break;
                }
                keys.Note(id->key, driver, id->entity != nullptr ? id->entity : "", -1);
                out += std::string(" ->") + (id->entity != nullptr ? id->entity : "?");
                break;
            }
            default:
                break;
        }
    }
}

// Everything a host can learn of the open file d, as text: per entity the
// count and for every instance every attribute (codes, types, counts and
// values; instance keys, which differ from object to object, only go to the
// registry). Values are read as a host reads them, in portions.
std::string Browse(EboDriver d, int driver, KeyRegistry &keys) {
    std::string out;
    for (const auto &[entity, attributes] : Attributes()) {
        Status st;
        int32_t count = CountInstances(d, entity.c_str(), st.ptr());
        out += entity + ": code " + std::to_string(st.code()) + " count " + std::to_string(count);
        Status getStatus;
        std::vector<OwnedId> ids = GetInstances(d, entity.c_str(), 0, 0, getStatus.ptr());
        out += " got " + std::to_string(ids.size()) + " code " + std::to_string(getStatus.code()) +
               "\n";
        for (size_t i = 0; i < ids.size(); ++i) {
            if (!ids[i]) continue;
            keys.Note(ids[i]->key, driver, entity.c_str(), static_cast<int32_t>(i));
            for (const char *attribute : attributes) {
                const bool ranged = std::strcmp(attribute, "values") == 0;
                for (int32_t start = 1; start <= (ranged ? 400 : 1); start += 128) {
                    ValueRecord record(attribute, start, ranged ? 128 : 1);
                    Status valueStatus;
                    Api().IndGetValues(d, ids[i].get(), record.ptr(), valueStatus.ptr());
                    out += "  " + std::to_string(i) + "." + attribute + "@" +
                           std::to_string(start) + " code " + std::to_string(valueStatus.code());
                    AppendValues(out, record, driver, keys, std::strcmp(attribute, "id") != 0);
                    out += "\n";
                }
                HostString name(attribute);
                int32_t values = -1;
                Status countStatus;
                Api().IndCountValues(d, ids[i].get(), name.ptr(), &values, countStatus.ptr());
                out += "  " + std::to_string(i) + "." + attribute + " values " +
                       std::to_string(values) + " code " + std::to_string(countStatus.code()) +
                       "\n";
            }
        }
    }
    return out;
}

// What one driver object on path answers, single-threaded: the browse
// after opening and after a refresh, and the refresh's result.
struct Expected {
    int32_t open = 0;
    int32_t refresh = 0;
    std::string browse;
};

class ConcurrencyTest : public BoundaryTest {};

TEST_F(ConcurrencyTest, EightThreadsOpenBrowseReadAndRefresh) {
    testing_support::ScratchDir dir;
    WriteMeasurement(dir, "shared", 0);
    WriteMme(dir, "shared");
    for (int t = 0; t < kThreads; ++t) WriteMeasurement(dir, "own" + std::to_string(t), t + 1);

    std::atomic<int> serials{0};
    KeyRegistry keys;
    auto open = [&](Driver &d, const std::string &path, Expected *expected) {
        int serial = serials++;
        int32_t code = d.Open(path);
        if (expected != nullptr) {
            expected->open = code;
            LoadApplicationModel(d);
            expected->browse = Browse(d, serial, keys);
            expected->refresh = Api().IndRefresh(d);
            EXPECT_EQ(Browse(d, serial, keys), expected->browse) << "refresh changed " << path;
        }
        return serial;
    };

    // The answers for every file, from one thread.
    std::map<std::string, Expected> expected;
    std::vector<std::string> shared = {dir.File("shared.dat"), dir.File("shared.chn")};
    for (const std::string &path : shared) {
        Driver d;
        open(d, path, &expected[path]);
    }
    for (int t = 0; t < kThreads; ++t) {
        std::string path = dir.File("own" + std::to_string(t) + ".dat");
        Driver d;
        open(d, path, &expected[path]);
    }
    ASSERT_EQ(expected[shared[0]].open, EBODRIV_OK);
    ASSERT_EQ(expected[shared[1]].open, EBODRIV_OK);

    const auto deadline = std::chrono::steady_clock::now() + kRunTime;
    std::atomic<int> rounds{0};
    auto work = [&](int t) {
        const std::string own = dir.File("own" + std::to_string(t) + ".dat");
        const std::string files[] = {own, shared[0], shared[1]};
        // An object each thread keeps for the whole run, refreshed again and
        // again, beside objects made and dropped in every round.
        Driver kept;
        const std::string &keptPath = files[t % 3];
        int keptSerial = open(kept, keptPath, nullptr);
        LoadApplicationModel(kept);
        for (int round = 0; round < kMinRounds || std::chrono::steady_clock::now() < deadline;
             ++round) {
            const std::string &path = files[(round + t) % 3];
            const Expected &want = expected.at(path);
            {
                Driver d;
                int serial = serials++;
                EXPECT_EQ(d.Open(path), want.open) << path;
                LoadApplicationModel(d);
                EXPECT_EQ(Browse(d, serial, keys), want.browse) << path;
                EXPECT_EQ(Api().IndRefresh(d), want.refresh) << path;
                EXPECT_EQ(Browse(d, serial, keys), want.browse) << "after refresh: " << path;
            }
            EXPECT_EQ(Api().IndRefresh(kept), expected.at(keptPath).refresh);
            EXPECT_EQ(Browse(kept, keptSerial, keys), expected.at(keptPath).browse) << keptPath;
            ++rounds;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
    for (std::thread &thread : threads) thread.join();
    RecordProperty("rounds", rounds.load());
    RecordProperty("keys", static_cast<int>(keys.size()));
}

// A driver object is tied to no thread: opened on one, browsed on another,
// refreshed and browsed on a third (one call at a time, as a host passes an
// object to a worker), it answers as on the thread that made it.
TEST_F(ConcurrencyTest, OneObjectServesCallsFromThreadAfterThread) {
    testing_support::ScratchDir dir;
    WriteMeasurement(dir, "moved", 3);
    const std::string path = dir.File("moved.dat");
    KeyRegistry keys;
    std::string expected;
    {
        Driver d;
        ASSERT_EQ(d.Open(path), EBODRIV_OK);
        LoadApplicationModel(d);
        expected = Browse(d, 0, keys);
    }

    Driver moved;
    int32_t opened = -1, refreshed = -1;
    std::string browsed, afterRefresh;
    std::thread([&] {
        opened = moved.Open(path);
        LoadApplicationModel(moved);
    }).join();
    std::thread([&] { browsed = Browse(moved, 1, keys); }).join();
    std::thread([&] {
        refreshed = Api().IndRefresh(moved);
        afterRefresh = Browse(moved, 1, keys);
    }).join();
    EXPECT_EQ(opened, EBODRIV_OK);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(browsed, expected);
    EXPECT_EQ(afterRefresh, expected);
}

}  // namespace
}  // namespace ebotest
