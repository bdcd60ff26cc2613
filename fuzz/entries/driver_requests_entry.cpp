// Fuzz entry: a measurement file through a driver object, as a host uses
// it. The input is a header with its data files (as for header_file), or,
// when it starts with "Number of channels", an MME channel list with its
// channel files. The driver opens it and loads the model; then every entity
// is counted and listed in portions, and every attribute of the first
// instances is read over several ranges and counted, before and after a
// refresh. Every id, block and text the driver hands the host is released,
// and none may be left behind.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "driver/attribute_table.h"
#include "driver/meas_file_driver.h"
#include "fuzz_entries.h"
#include "fuzz_host.h"
#include "header_files.h"
#include "input_parts.h"
#include "mme_files.h"
#include "quiet_platform.h"

namespace fuzz {

namespace {

constexpr int32_t kInstancesRead = 4;  // per entity, so that one input stays fast

struct EntityAttributes {
    const char *entity;
    std::vector<const char *> attributes;
};

// Every attribute the driver's table of entity answers, and one it does not.
std::vector<const char *> AttributesOf(const char *entity) {
    std::vector<const char *> names = driver::AttributeNamesOf(entity);
    names.push_back("nosuch");
    return names;
}

const std::vector<EntityAttributes> &Entities() {
    static const std::vector<EntityAttributes> entities = {
        {"EBOMatrix", AttributesOf("EBOMatrix")},
        {"EBOChannel", AttributesOf("EBOChannel")},
        {"submatrix", AttributesOf("submatrix")},
        {"localcolumn", AttributesOf("localcolumn")},
        {"double_sequence", AttributesOf("double_sequence")},
        {"DataSetComment", AttributesOf("DataSetComment")},
        {"ebochannel", {"name", "maximum"}},
        {"environment", {"name", "id"}},
        {"name_map", {"name", "id"}},
        {"attribute_map", {"name", "id"}},
        {"nosuch", {"name"}},
    };
    return entities;
}

// Attributes with many values, read over more ranges: those of any entity
// whose values come in ranges.
bool IsRanged(std::string_view attribute) {
    for (const EntityAttributes &e : Entities()) {
        const driver::AttributeRow *row = driver::FindAttribute(
            driver::AttributesOf(driver::ApplicationEntityOf(e.entity)), attribute);
        if (row != nullptr && row->shape == driver::ValueShape::Ranged) return true;
    }
    return false;
}

void Read(driver::ToMeasFileDriver &d, ToInstExIdDa *id, const char *attribute, int32_t start,
          int32_t requested) {
    ToValueDa record{};
    record.attribute = attribute;
    record.start = start;
    record.requested = requested;
    DriverStatus status{-1, nullptr};
    d.ValuesGet(id, &record, &status);
    if (record.data != nullptr) Check(record.count >= 0, "a block with a negative count");
    ReleaseRecord(record);
    ReleaseStatus(status);
}

// full: every attribute over several ranges, and counted; otherwise every
// attribute once.
void Browse(driver::ToMeasFileDriver &d, bool full) {
    for (const EntityAttributes &e : Entities()) {
        std::string entity = e.entity, second;
        int32_t count = 0;  // in: no instances left out
        DriverStatus status{-1, nullptr};
        d.InstancesCount(entity, second, 0, &count, &status);
        ReleaseStatus(status);
        Check(count >= 0, "a negative instance count with none left out");

        // The first instances, then the last one, then a portion past the end.
        const int32_t portions[][2] = {
            {0, std::min(count, kInstancesRead)}, {std::max(count - 1, 0), 1}, {count, 3}};
        for (const auto &portion : portions) {
            const int32_t max = portion[1];
            std::vector<uintptr_t> ids(static_cast<size_t>(std::max(max, 1)), 0);
            int32_t skipped = -1, n = 0;
            DriverStatus getStatus{-1, nullptr};
            d.InstancesGet(entity, second, portion[0], max, &skipped, ids.data(), &n, &getStatus);
            ReleaseStatus(getStatus);
            Check(n >= 0 && n <= std::max(max, 0), "more ids than room for them");
            for (int32_t i = 0; i < n; ++i) {
                auto *id = reinterpret_cast<ToInstExIdDa *>(ids[static_cast<size_t>(i)]);
                if (id == nullptr) continue;
                if (portion[0] == 0) {
                    for (const char *attribute : e.attributes) {
                        Read(d, id, attribute, 1, 1);
                        if (full && IsRanged(attribute)) {
                            Read(d, id, attribute, 2, 3);
                            Read(d, id, attribute, 1, 1000);
                            Read(d, id, attribute, 2147483647, 2);
                            Read(d, id, attribute, -1, 5);
                        }
                        if (!full) continue;
                        std::string name = attribute;
                        int32_t values = 0;
                        DriverStatus countStatus{-1, nullptr};
                        d.ValuesCount(id, name, &values, &countStatus);
                        ReleaseStatus(countStatus);
                    }
                } else {
                    Read(d, id, e.attributes[0], 1, 1);
                }
                ReleaseId(id);
            }
        }
    }
}

}  // namespace

int DriverRequests(const uint8_t *data, size_t size) {
    QuietPlatform();
    InstallFuzzHost();
    InputFiles files;
    const int64_t before = LiveHostObjects();
    std::string_view input = AsText(data, size);
    std::string path = input.substr(0, 18) == "Number of channels"
                                 ? PutMmeFiles(files, SplitParts(input, kMmeParts))
                                 : PutHeaderFiles(files, SplitParts(input, kHeaderParts));
    {
        DriverStatus status{-1, nullptr};
        driver::ToMeasFileDriver d(0, &status);
        d.ParameterSet(path, &status);
        d.Initialize(&status);
        const bool opened = status.code == EBODRIV_OK;
        char *model = nullptr;
        d.ModelLoad(&model, 1, &status);
        ReleaseText(model);
        ReleaseStatus(status);
        if (opened) {
            Browse(d, true);
            d.Refresh();
            Browse(d, false);
        }
    }
    Check(LiveHostObjects() == before, "host objects left behind");
    Check(HostMisuses() == 0, "the driver released what the host did not make");
    return 0;
}

}  // namespace fuzz
