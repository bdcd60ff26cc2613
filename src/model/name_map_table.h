// NameMapTable: numbered rows that each pair a model name with its alias
// names. Row numbers come from one process-wide counter shared by every table
// and every driver object, so a number identifies one row within the process.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace model {

// The last row number handed out in the process; 0 before the first row.
std::atomic<uint32_t> &NextMapRowNumber();

class NameMapTable {
public:
    explicit NameMapTable(int32_t aliasCount = 1) : aliasCount_(aliasCount) {}

    // Adds the row [name, alias] (padded with empty aliases up to the
    // table's alias count) under the next row number; answers the number.
    uint32_t AddNameMapping(const std::string &name, const std::string &alias);

    // Moves every row of other into this table without allocating (the row
    // numbers of the two tables never overlap); other is left without rows.
    void Absorb(NameMapTable &other);

    int32_t AliasCount() const { return aliasCount_; }
    size_t RowCount() const { return rows_.size(); }
    bool HasRow(uint32_t row) const { return rows_.count(row) != 0; }
    // Row numbers in ascending order.
    std::vector<uint32_t> RowNumbers() const;
    // The row's model name; empty when the table has no such row.
    std::string NameOf(uint32_t row) const;
    // The row's number of alias names; 0 when the table has no such row.
    int32_t AliasCountOf(uint32_t row) const;
    // The row's texts (name first, then the aliases); null when absent.
    const std::vector<std::string> *TextsOf(uint32_t row) const;

private:
    int32_t aliasCount_;
    std::map<uint32_t, std::vector<std::string>> rows_;
};

}  // namespace model
