#include "mme_files.h"

#include <cstdio>

#include "files/mme_line.h"
#include "files/text_helpers.h"
#include "platform/ascii.h"

namespace fuzz {

std::string CapChannelCounts(std::string_view list) {
    std::string out;
    out.reserve(list.size());
    EboFile::MmeLine line;
    size_t pos = 0;
    while (pos < list.size()) {
        size_t end = list.find('\n', pos);
        end = end == std::string_view::npos ? list.size() : end + 1;
        std::string_view text = list.substr(pos, end - pos);
        pos = end;
        std::string_view bare = text;
        while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.remove_suffix(1);
        int32_t count = 0;
        if (EboFile::IsMmeKeyLine(bare) && bare.size() > EboFile::kMmeValueColumn) {
            EboFile::SplitMmeLine(bare, line);
            if (platform::EqualsNoCase(line.key, "number of channels") &&
                EboFile::ParseLong(line.value, count) && count > kMaxFuzzChannels) {
                out.append(bare.substr(0, EboFile::kMmeValueColumn));
                out += std::to_string(kMaxFuzzChannels);
                out.append(text.substr(bare.size()));  // the line end as it was
                continue;
            }
        }
        out.append(text);
    }
    return out;
}

std::string PutMmeFiles(InputFiles &files, const std::vector<std::string_view> &parts) {
    const std::string path = files.Put("m.chn", CapChannelCounts(parts[0]));
    for (size_t n = 1; n < parts.size(); ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "m.%03zu", n);
        files.Put(name, parts[n]);
    }
    return path;
}

}  // namespace fuzz
