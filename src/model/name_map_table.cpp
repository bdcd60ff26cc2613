/*
 * Keeps the rows of a table in a vector sorted by row number, so that lookups are a binary search
 * in Find. AddRow takes numbers from the shared atomic counter, and Absorb joins two sorted runs;
 * both must preserve the order that Find relies on. Texts are held by shared pointer, so moving a
 * row copies no strings.
 */
#include "model/name_map_table.h"

#include <algorithm>

namespace model {

// Being a local static, the counter is ready on first use, even from another static object's
// constructor.
std::atomic<uint32_t> &NextMapRowNumber() {
    static std::atomic<uint32_t> counter{0};
    return counter;
}

// With aliasCount 3 the texts are name, alias and two empty strings. With 0 the alias is stored
// all the same, so a row made here has at least one.
NameMapTable::Texts NameMapTable::MakeTexts(const std::string &name, const std::string &alias,
                                            int32_t aliasCount) {
    auto texts = std::make_shared<std::vector<std::string>>();
    texts->reserve(static_cast<size_t>(aliasCount > 0 ? aliasCount : 0) + 1);
    texts->push_back(name);
    texts->push_back(alias);
    while (static_cast<int64_t>(texts->size()) < int64_t{aliasCount} + 1) texts->emplace_back();
    return texts;
}

uint32_t NameMapTable::AddNameMapping(const std::string &name, const std::string &alias) {
    return AddRow(MakeTexts(name, alias, aliasCount_));
}

uint32_t NameMapTable::AddRow(Texts texts) {
    // fetch_add answers the value before the addition, so the first row gets 1 and concurrent
    // callers get different numbers.
    const uint32_t number = NextMapRowNumber().fetch_add(1) + 1;
    // Rows a table adds itself come in ascending order; a table that took
    // rows of another with later numbers puts its own between them.
    auto at = rows_.empty() || rows_.back().number < number
                  ? rows_.end()
                  : std::lower_bound(rows_.begin(), rows_.end(), number,
                                     [](const Row &r, uint32_t n) { return r.number < n; });
    rows_.insert(at, Row{number, std::move(texts)});
    return number;
}

void NameMapTable::Absorb(NameMapTable &other) {
    rows_.reserve(rows_.size() + other.rows_.size());
    const auto middle = static_cast<ptrdiff_t>(rows_.size());
    for (Row &row : other.rows_) rows_.push_back(std::move(row));
    other.rows_.clear();
    // Rows of another table are usually the later ones; where they are not,
    // the two ascending runs are joined (without a buffer, if none can be had).
    const auto byNumber = [](const Row &a, const Row &b) { return a.number < b.number; };
    // Rows 3, 7 absorbing 5, 9 give middle 2; 5 is less than 7, so the runs are merged to 3, 5, 7,
    // 9. Absorbing 8, 9 needs no merge.
    if (middle > 0 && middle < static_cast<ptrdiff_t>(rows_.size()) &&
        byNumber(rows_[static_cast<size_t>(middle)], rows_[static_cast<size_t>(middle - 1)]))
        std::inplace_merge(rows_.begin(), rows_.begin() + middle, rows_.end(), byNumber);
}

std::vector<uint32_t> NameMapTable::RowNumbers() const {
    std::vector<uint32_t> numbers;
    numbers.reserve(rows_.size());
    for (const Row &row : rows_) numbers.push_back(row.number);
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

// The search stops at the first number not below row: for 5 among 3 and 7 that is 7, hence the
// test for equality. The pointer holds until the table's rows change.
const NameMapTable::Row *NameMapTable::Find(uint32_t row) const {
    auto it = std::lower_bound(rows_.begin(), rows_.end(), row,
                               [](const Row &r, uint32_t n) { return r.number < n; });
    return it == rows_.end() || it->number != row ? nullptr : &*it;
}

const std::vector<std::string> *NameMapTable::TextsOf(uint32_t row) const {
    const Row *found = Find(row);
    return found == nullptr ? nullptr : found->texts.get();
}

}  // namespace model
