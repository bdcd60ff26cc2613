#include "model/name_map_table.h"

namespace model {

std::atomic<uint32_t> &NextMapRowNumber() {
    static std::atomic<uint32_t> counter{0};
    return counter;
}

uint32_t NameMapTable::AddNameMapping(const std::string &name, const std::string &alias) {
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(aliasCount_ > 0 ? aliasCount_ : 0) + 1);
    texts.push_back(name);
    texts.push_back(alias);
    while (static_cast<int64_t>(texts.size()) < int64_t{aliasCount_} + 1) texts.emplace_back();
    uint32_t number = NextMapRowNumber().fetch_add(1) + 1;
    rows_[number] = std::move(texts);
    return number;
}

void NameMapTable::Absorb(NameMapTable &other) { rows_.merge(other.rows_); }

std::vector<uint32_t> NameMapTable::RowNumbers() const {
    std::vector<uint32_t> numbers;
    numbers.reserve(rows_.size());
    for (const auto &row : rows_) numbers.push_back(row.first);
    return numbers;
}

std::string NameMapTable::NameOf(uint32_t row) const {
    const std::vector<std::string> *texts = TextsOf(row);
    return texts != nullptr && !texts->empty() ? texts->front() : std::string();
}

int32_t NameMapTable::AliasCountOf(uint32_t row) const {
    const std::vector<std::string> *texts = TextsOf(row);
    return texts != nullptr && !texts->empty() ? static_cast<int32_t>(texts->size() - 1) : 0;
}

const std::vector<std::string> *NameMapTable::TextsOf(uint32_t row) const {
    auto it = rows_.find(row);
    return it == rows_.end() ? nullptr : &it->second;
}

}  // namespace model
