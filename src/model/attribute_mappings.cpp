// The fixed name mappings of the application model: every mapped entity and
// attribute with the alias under which the host knows it (the header keys of
// the measurement header file for most attributes).
#include "model/name_map.h"

#include <cstddef>
#include <vector>

namespace model {

namespace {

struct Mapping {
    const char *name;
    const char *alias;
};

const Mapping kMatrixAttributes[] = {
    {"measurement_quantities", "Channels"},
    {"dataset_comments", "DataSetComment"},
    {"origin_keyword", "HdType"},
    {"time_format", "HdDTFormat"},
    {"novalue", "HdNov"},
    {"byte_order", "HdByteOrder"},
    {"font_name", "HdFontName"},
    {"font_size", "HdFontSize"},
    {"addtxt1", "HdAddTxt1"},
    {"addtxt2", "HdAddTxt2"},
    {"addtxt3", "HdAddTxt3"},
    {"addtxt4", "HdAddTxt4"},
    {"title", "HdTitle"},
    {"author", "HdAuthor"},
    {"date", "HdDate"},
    {"time", "HdTime"},
};

const Mapping kChannelAttributes[] = {
    {"name", "ChnName"},
    {"description", "ChnComment"},
    {"minimum", "ChnValMin"},
    {"maximum", "ChnValMax"},
    {"unit_string", "ChnDim"},
    {"chndatatype", "ChnDataStyle"},
    {"filename", "ChnDataFile"},
    {"storage_mode", "ChnSaveType"},
    {"bitmask", "ChnBitMask"},
    {"no_of_values", "ChnLength"},
    {"pointer_1st_val", "ChnBeginIdx"},
    {"offset_for_block", "ChnOffs"},
    {"local_ascii_pointer", "HdASCIIPtr"},
    {"separator_char", "HdASCIISep"},
    {"decimal_char", "HdDecChar"},
    {"exponent_char", "HdExpChar"},
    {"novalues", "ChnNovKey"},
    {"monotone", "ChnMomoKey"},
    {"novalue", "ChnNovInChn"},
    {"display", "ChnFormat"},
    {"channelnumber", "ChnOrder"},
};

const Mapping kCommentAttributes[] = {
    {"name", "CommentN"},
    {"description", "Comment"},
    {"CommentIndex", "CommentIndex"},
};

// An entity's row and its attribute rows, their texts made once.
struct FixedEntity {
    NameMapTable::Texts entity;
    std::vector<NameMapTable::Texts> attributes;
};

// The tables of a driver's environment give their rows one alias.
constexpr int32_t kAliasCount = 1;

// Every entity is mapped to its own name.
template <size_t N>
FixedEntity MakeEntity(const char *entity, const Mapping (&attributes)[N]) {
    FixedEntity fixed{NameMapTable::MakeTexts(entity, entity, kAliasCount), {}};
    fixed.attributes.reserve(N);
    for (const Mapping &attribute : attributes)
        fixed.attributes.push_back(
            NameMapTable::MakeTexts(attribute.name, attribute.alias, kAliasCount));
    return fixed;
}

// Made on first use. The rows made from it share their texts' ownership,
// so that they keep them also when the module goes before its drivers.
const std::vector<FixedEntity> &FixedEntities() {
    static const std::vector<FixedEntity> fixed{
        MakeEntity("EBOMatrix", kMatrixAttributes),
        MakeEntity("EBOChannel", kChannelAttributes),
        MakeEntity("DataSetComment", kCommentAttributes),
    };
    return fixed;
}

}  // namespace

void FillNameMappings(NameMapEnvironment &environment) {
    const std::vector<FixedEntity> &fixed = FixedEntities();
    environment.ReserveEntityRows(environment.EntityTable().RowCount() + fixed.size());
    for (const FixedEntity &entity : fixed) {
        const uint32_t entityRow = environment.AddEntityRow(entity.entity);
        NameMapTable &table = environment.AttributeTableFor(entityRow);
        table.Reserve(table.RowCount() + entity.attributes.size());
        for (const NameMapTable::Texts &attribute : entity.attributes) table.AddRow(attribute);
    }
}

}  // namespace model
