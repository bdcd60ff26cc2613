#include "mme_files.h"

#include <cstdio>

#include "files/mme_line.h"
#include "files/text_helpers.h"
#include "platform/ascii.h"

namespace fuzz {

namespace {

constexpr std::string_view kCountKey = "number of channels";

// Whether line may be a key line of the key "number of channels" (in any
// case, maybe padded): a key line starts with a letter and its key is
// trimmed, so the key starts the line. The lines that need a closer look.
bool MayCountChannels(std::string_view line) {
    return line.size() > EboFile::kMmeValueColumn && EboFile::IsMmeKeyLine(line) &&
           platform::EqualsNoCase(line.substr(0, kCountKey.size()), kCountKey);
}

}  // namespace

std::string_view CapChannelCounts(std::string_view list, std::string &room) {
    bool capped = false;  // room holds the list up to pos
    size_t pos = 0;
    while (pos < list.size()) {
        size_t end = list.find('\n', pos);
        end = end == std::string_view::npos ? list.size() : end + 1;
        std::string_view text = list.substr(pos, end - pos);
        std::string_view bare = text;
        while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.remove_suffix(1);
        int32_t count = 0;
        if (MayCountChannels(bare)) {
            const EboFile::MmeKeyParts line = EboFile::SplitMmeKeyLine(bare);
            if (platform::EqualsNoCase(line.key, kCountKey) &&
                EboFile::ParseLong(line.value, count) && count > kMaxFuzzChannels) {
                if (!capped) room.assign(list.substr(0, pos));
                capped = true;
                room.append(bare.substr(0, EboFile::kMmeValueColumn));
                room += std::to_string(kMaxFuzzChannels);
                room.append(text.substr(bare.size()));  // the line end as it was
                pos = end;
                continue;
            }
        }
        if (capped) room.append(text);
        pos = end;
    }
    return capped ? std::string_view(room) : list;
}

std::string PutMmeFiles(InputFiles &files, const std::vector<std::string_view> &parts) {
    std::string room;
    const std::string path = files.Put("m.chn", CapChannelCounts(parts[0], room));
    for (size_t n = 1; n < parts.size(); ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "m.%03zu", n);
        files.Put(name, parts[n]);
    }
    return path;
}

}  // namespace fuzz
