// NameMapTable: numbered rows that each pair a model name with its alias
// names. Row numbers come from one process-wide counter shared by every table
// and every driver object, so a number identifies one row within the process.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace model {

// The last row number handed out in the process; 0 before the first row.
std::atomic<uint32_t> &NextMapRowNumber();

class NameMapTable {
public:
    // A row's texts: the model name first, then the aliases. A row's texts
    // never change once it is made, so rows of several tables may share
    // them (the fixed mappings of the model are made once per process and
    // shared by every driver); the numbers are each table's own.
    using Texts = std::shared_ptr<const std::vector<std::string>>;

    // The texts of a row [name, alias], padded with empty aliases up to
    // aliasCount aliases.
    static Texts MakeTexts(const std::string &name, const std::string &alias, int32_t aliasCount);

    explicit NameMapTable(int32_t aliasCount = 1) : aliasCount_(aliasCount) {}

    // Adds the row [name, alias] (padded with empty aliases up to the
    // table's alias count) under the next row number; answers the number.
    uint32_t AddNameMapping(const std::string &name, const std::string &alias);
    // Adds a row of texts made for the table's alias count (by MakeTexts)
    // under the next row number; answers the number.
    uint32_t AddRow(Texts texts);
    // Makes room for rows in all, so that adding up to that many makes no
    // further allocation.
    void Reserve(size_t rows) { rows_.reserve(rows); }

    // Moves every row of other into this table (the row numbers of the two
    // tables never overlap); other is left without rows. Allocates nothing
    // where room for the rows was made (Reserve); else lack of memory leaves
    // both tables as they were.
    void Absorb(NameMapTable &other);

    int32_t AliasCount() const { return aliasCount_; }
    size_t RowCount() const { return rows_.size(); }
    bool HasRow(uint32_t row) const { return Find(row) != nullptr; }
    // Row numbers in ascending order.
    std::vector<uint32_t> RowNumbers() const;
    // The row's model name; empty when the table has no such row.
    std::string NameOf(uint32_t row) const;
    // The row's number of alias names; 0 when the table has no such row.
    int32_t AliasCountOf(uint32_t row) const;
    // The row's texts (name first, then the aliases); null when absent.
    const std::vector<std::string> *TextsOf(uint32_t row) const;

private:
    struct Row {
        uint32_t number;
        Texts texts;
    };
    const Row *Find(uint32_t row) const;

    int32_t aliasCount_;
    std::vector<Row> rows_;  // in ascending order of number
};

}  // namespace model
