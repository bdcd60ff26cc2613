/*
 * Pins how name-map rows are numbered, looked up and moved between tables. One counter numbers
 * entity rows and attribute rows alike, so expected numbers are offsets from its value before the
 * first fill. A fill draws a number for an entity, then for that entity's attributes, then goes on
 * to the next entity; the entity's row number is also the key of its attribute table. The counter
 * has to be read before the rows are added, and nothing else may draw numbers while a test runs.
 */
#include "model/name_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using model::NameMapEnvironment;
using model::NameMapTable;

// Row numbers are process-wide, so each test numbers its rows from the
// counter as it found it.
uint32_t Base() {
    // The counter holds the last number given out, so the next row gets Base() + 1.
    return model::NextMapRowNumber().load();
}

TEST(NameMapTest, FillNumbersEntityAndAttributeRowsInListOrder) {
    NameMapEnvironment env;
    EXPECT_FALSE(env.Enabled());
    const uint32_t b = Base();
    model::FillNameMappings(env);
    EXPECT_TRUE(env.Enabled());

    // The gaps are the attribute rows: 16 after b + 1 end at b + 17, 21 after b + 18 end at b +
    // 39, and 3 after b + 40 end at b + 43. A fill thus uses 43 numbers, 3 for entities and 40 for
    // attributes.
    EXPECT_EQ(env.EntityTable().RowNumbers(), (std::vector<uint32_t>{b + 1, b + 18, b + 40}));
    EXPECT_EQ(env.EntityTable().NameOf(b + 18), "EBOChannel");
    EXPECT_EQ(env.AttributeRowTotal(), 40u);
    ASSERT_NE(env.AttributeTable(b + 1), nullptr);
    EXPECT_EQ(env.AttributeTable(b + 1)->RowCount(), 16u);
    EXPECT_EQ(env.AttributeTable(b + 18)->RowCount(), 21u);
    EXPECT_EQ(env.AttributeTable(b + 40)->RowCount(), 3u);

    const NameMapTable *matrix = env.AttributeTable(b + 1);
    const std::vector<std::string> title{"title", "HdTitle"};
    // TextsOf answers a pointer, so it is checked before it is followed. The list holds the row's
    // own name first and its alias after it.
    ASSERT_NE(matrix->TextsOf(b + 14), nullptr);
    EXPECT_EQ(*matrix->TextsOf(b + 14), title);
    EXPECT_EQ(*matrix->TextsOf(b + 2),
              (std::vector<std::string>{"measurement_quantities", "Channels"}));
    EXPECT_EQ(*matrix->TextsOf(b + 17), (std::vector<std::string>{"time", "HdTime"}));
    const NameMapTable *channel = env.AttributeTable(b + 18);
    EXPECT_EQ(*channel->TextsOf(b + 19), (std::vector<std::string>{"name", "ChnName"}));
    EXPECT_EQ(*channel->TextsOf(b + 39), (std::vector<std::string>{"channelnumber", "ChnOrder"}));
    const NameMapTable *comment = env.AttributeTable(b + 40);
    EXPECT_EQ(*comment->TextsOf(b + 43),
              (std::vector<std::string>{"CommentIndex", "CommentIndex"}));

    std::vector<uint32_t> all = env.AttributeRowNumbers();
    ASSERT_EQ(all.size(), 40u);
    EXPECT_EQ(all.front(), b + 2);
    EXPECT_EQ(all[16], b + 19);  // the channel table follows the matrix table
    EXPECT_EQ(all.back(), b + 43);

    EXPECT_EQ(env.TableContaining(b + 41), comment);
    EXPECT_EQ(env.TableContaining(b + 1), nullptr);  // an entity row
    EXPECT_EQ(env.TableContaining(b + 44), nullptr);
    // A number that belongs to another table gives an empty name and an alias count of 0, not an
    // error.
    EXPECT_EQ(comment->NameOf(b + 2), "");
    EXPECT_EQ(comment->AliasCountOf(b + 2), 0);
    EXPECT_EQ(comment->AliasCountOf(b + 41), 1);
}

TEST(NameMapTest, EveryFillAddsUnderNewNumbersAcrossEnvironments) {
    NameMapEnvironment first, second;
    const uint32_t b = Base();
    model::FillNameMappings(first);
    model::FillNameMappings(first);
    // Filling again doesn't replace the earlier rows: the second set starts 43 higher, at b + 44,
    // and the attribute total doubles to 80.
    EXPECT_EQ(first.EntityTable().RowNumbers(),
              (std::vector<uint32_t>{b + 1, b + 18, b + 40, b + 44, b + 61, b + 83}));
    EXPECT_EQ(first.AttributeRowTotal(), 80u);

    model::FillNameMappings(second);
    EXPECT_EQ(second.EntityTable().RowNumbers(), (std::vector<uint32_t>{b + 87, b + 104, b + 126}));
    EXPECT_EQ(second.AttributeRowNumbers().front(), b + 88);
    EXPECT_EQ(second.AttributeRowNumbers().back(), b + 129);
    // Three fills of 43 rows move the counter by 129, whichever environment they went to.
    EXPECT_EQ(Base(), b + 129);
}

// The fixed rows share their texts between environments; what one
// environment does to its tables leaves the other's rows as they were.
TEST(NameMapTest, EnvironmentsFilledAlikeKeepTheirRowsApart) {
    NameMapEnvironment first, second;
    const uint32_t b = Base();
    model::FillNameMappings(first);
    model::FillNameMappings(second);
    // The second environment's channel row is 43 numbers after the first one's: 18 + 43 = 61.
    const uint32_t channel = b + 18, secondChannel = b + 61;
    ASSERT_EQ(second.EntityTable().NameOf(secondChannel), "EBOChannel");

    // The two fills used the numbers up to b + 86, so this row becomes b + 87.
    first.AttributeTableFor(channel).AddNameMapping("extra", "ChnExtra");
    EXPECT_EQ(first.AttributeTable(channel)->RowCount(), 22u);
    EXPECT_EQ(second.AttributeTable(secondChannel)->RowCount(), 21u);
    EXPECT_EQ(second.AttributeRowTotal(), 40u);
    EXPECT_EQ(second.TableContaining(b + 87), nullptr);  // the row first added

    first.Clear();
    EXPECT_EQ(first.EntityTable().RowCount(), 0u);
    EXPECT_EQ(first.AttributeRowTotal(), 0u);
    EXPECT_EQ(second.EntityTable().RowNumbers(), (std::vector<uint32_t>{b + 44, b + 61, b + 83}));
    EXPECT_EQ(*second.AttributeTable(secondChannel)->TextsOf(b + 62),
              (std::vector<std::string>{"name", "ChnName"}));
    EXPECT_EQ(second.AttributeRowNumbers().back(), b + 86);
}

// Rows taken from another table join in ascending order, whichever table
// numbered its rows first, and every row is found by its number afterwards.
TEST(NameMapTest, AbsorbJoinsRowsInAscendingOrder) {
    struct Case {
        const char *what;
        std::vector<int> intoOrder;  // which table adds each next row: 0 into, 1 other
    };
    // In the interleaved case the other table holds rows 0, 2 and 4 and the receiving one rows 1
    // and 3, so appending one block to the other would give the wrong order.
    const Case cases[] = {
        {"other's rows later", {0, 0, 1, 1}},
        {"other's rows earlier", {1, 1, 0, 0}},
        {"interleaved", {1, 0, 1, 0, 1}},
        {"into empty", {1, 1}},
        {"other empty", {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NameMapTable into, other;
        std::vector<uint32_t> numbers;
        for (size_t i = 0; i < c.intoOrder.size(); ++i) {
            const std::string name = "row" + std::to_string(i);
            numbers.push_back((c.intoOrder[i] == 0 ? into : other).AddNameMapping(name, "a"));
        }
        into.Absorb(other);
        // Absorb moves the rows out of the source, which is left empty.
        EXPECT_EQ(other.RowCount(), 0u);
        // The numbers were collected as the counter handed them out, so they are already the
        // sorted list the merged table must show.
        EXPECT_EQ(into.RowNumbers(), numbers);  // drawn in ascending order
        for (size_t i = 0; i < numbers.size(); ++i)
            EXPECT_EQ(into.NameOf(numbers[i]), "row" + std::to_string(i));
    }
}

TEST(NameMapTest, AttributeTableForEnablesAndMakesAnEmptyTable) {
    NameMapEnvironment env;
    NameMapTable &table = env.AttributeTableFor(12345);
    EXPECT_TRUE(env.Enabled());
    EXPECT_EQ(table.RowCount(), 0u);
    // A table without rows still reports one alias per row.
    EXPECT_EQ(table.AliasCount(), 1);
    // Asking again under the same key must answer the same table; a new one would lose rows added
    // through the earlier reference.
    EXPECT_EQ(&env.AttributeTableFor(12345), &table);
    EXPECT_EQ(env.EntityTable().RowCount(), 0u);
}

}  // namespace
