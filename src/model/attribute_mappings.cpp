// The fixed name mappings of the application model: every mapped entity and
// attribute with the alias under which the host knows it (the header keys of
// the measurement header file for most attributes).
#include "model/name_map.h"

#include <cstddef>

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

// Every entity is mapped to its own name.
template <size_t N>
void AddEntity(NameMapEnvironment &environment, const char *entity,
               const Mapping (&attributes)[N]) {
    uint32_t entityRow = environment.AddEntityMapping(entity, entity);
    NameMapTable &table = environment.AttributeTableFor(entityRow);
    for (const Mapping &attribute : attributes)
        table.AddNameMapping(attribute.name, attribute.alias);
}

}  // namespace

void FillNameMappings(NameMapEnvironment &environment) {
    AddEntity(environment, "EBOMatrix", kMatrixAttributes);
    AddEntity(environment, "EBOChannel", kChannelAttributes);
    AddEntity(environment, "DataSetComment", kCommentAttributes);
}

}  // namespace model
