// The attribute tables of the application entities against the application
// model the host reads: a host learns an entity's attributes from the model,
// so every attribute the model declares must be answered, and every answered
// attribute must be one the host can learn of.
#include "driver/attribute_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "model/model_text.h"

namespace {

using Names = std::set<std::string, std::less<>>;

// The attribute names (relations and inverse relations included) declared
// for each entity of an EXPRESS schema: the names before ':' of the lines
// between ENTITY and END_ENTITY, comments left out.
std::map<std::string, Names> DeclaredAttributes(std::string_view schema) {
    std::string text;
    for (size_t at = 0; at < schema.size();) {
        if (schema.substr(at, 2) == "(*") {
            const size_t end = schema.find("*)", at + 2);
            at = end == std::string_view::npos ? schema.size() : end + 2;
        } else {
            text += schema[at++];
        }
    }
    std::map<std::string, Names> entities;
    Names *current = nullptr;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        const std::string_view body = std::string_view(line).substr(first);
        if (body.starts_with("ENTITY ")) {
            current = &entities[std::string(body.substr(7))];
        } else if (body.starts_with("END_ENTITY")) {
            current = nullptr;
        } else if (current != nullptr && body.find(':') != std::string_view::npos &&
                   !body.starts_with("SUBTYPE") && !body.starts_with("ABSTRACT")) {
            std::string_view name = body.substr(0, body.find(':'));
            name = name.substr(0, name.find_last_not_of(' ') + 1);
            current->emplace(name);
        }
    }
    return entities;
}

Names TableNames(driver::ApplicationEntity entity) {
    Names names;
    for (const driver::AttributeRow &row : driver::AttributesOf(entity).rows)
        names.emplace(row.name);
    return names;
}

struct EntityCase {
    const char *entity;
    // What the entity has from the ASAM base entity it is a subtype of: the
    // host knows these without the model naming them.
    Names inherited;
    // What the model declares and this driver does not serve.
    Names notServed;
};

const EntityCase kCases[] = {
    {"EBOMatrix", {"name", "id", "description"}, {"file", "test", "subtest"}},
    {"EBOChannel", {"name", "id", "description", "minimum", "maximum", "rank", "datatype"}, {}},
    {"submatrix", {"name", "id", "number_of_rows"}, {}},
    {"localcolumn",
     {"name", "id", "independent", "minimum", "maximum", "sequence_representation",
      "generation_parameters", "values"},
     {}},
    {"DataSetComment", {"name", "id", "description"}, {}},
};

TEST(AttributeTableTest, AnswersWhatTheModelDeclaresAndNothingTheHostCannotLearnOf) {
    const std::map<std::string, Names> declared = DeclaredAttributes(model::ModelText());
    for (const EntityCase &c : kCases) {
        SCOPED_TRACE(c.entity);
        const auto model = declared.find(c.entity);
        ASSERT_NE(model, declared.end()) << "the model declares no entity " << c.entity;
        const Names table = TableNames(driver::ApplicationEntityOf(c.entity));
        for (const std::string &name : model->second) {
            if (c.notServed.contains(name)) {
                EXPECT_FALSE(table.contains(name)) << name << " is served after all";
            } else {
                EXPECT_TRUE(table.contains(name)) << "declared but not answered: " << name;
            }
        }
        for (const std::string &name : table)
            EXPECT_TRUE(model->second.contains(name) || c.inherited.contains(name))
                << "answered but not declared: " << name;
        for (const std::string &name : c.inherited)
            EXPECT_FALSE(model->second.contains(name)) << name << " is declared, not inherited";
    }
}

TEST(AttributeTableTest, TheValueSequenceIsNoEntityOfTheModelAndAnswersItsValues) {
    const std::map<std::string, Names> declared = DeclaredAttributes(model::ModelText());
    EXPECT_FALSE(declared.contains("double_sequence"));
    EXPECT_EQ(TableNames(driver::ApplicationEntity::DoubleSequence), Names{"values"});
}

// A name twice in one table would leave the second row unreachable, and a
// ranged attribute counted as one value would make hosts read one value of a
// list.
TEST(AttributeTableTest, EveryNameOnceAndEveryRangedAttributeCountedByItsOwnFunction) {
    for (const char *entity : {"EBOMatrix", "EBOChannel", "submatrix", "localcolumn",
                               "double_sequence", "DataSetComment"}) {
        SCOPED_TRACE(entity);
        const driver::EntityAttributes &attributes =
            driver::AttributesOf(driver::ApplicationEntityOf(entity));
        ASSERT_FALSE(attributes.rows.empty());
        for (const driver::AttributeRow &row : attributes.rows) {
            EXPECT_EQ(driver::FindAttribute(attributes, row.name), &row) << row.name;
            EXPECT_NE(row.get, nullptr) << row.name;
            if (row.shape == driver::ValueShape::Ranged) {
                EXPECT_NE(row.count, nullptr) << row.name;
            }
        }
    }
}

}  // namespace
