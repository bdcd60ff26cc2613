// The attribute values of a data-set comment (DataSetComment), answered from
// the comment table built at the last header load.
#include <cstdint>

#include "driver/attribute_table.h"
#include "plugin/value_record.h"

namespace driver {

namespace {

using Source = const ValueSource &;

// A position without an entry (neither name nor text, or beyond the table)
// has an empty name and an empty text.
std::string NameOf(Source s, int32_t p) {
    return s.comments.NameOf(p);
}

std::string TextOf(Source s, int32_t p) {
    return s.comments.TextOf(p);
}

constexpr ValueShape kSingle = ValueShape::Single;

// clang-format off
constexpr AttributeRow kRows[] = {
    {"name", kSingle, Fill<NameOf>},
    {"description", kSingle, Fill<TextOf>},
    {"CommentIndex", kSingle, Fill<+[](Source, int32_t p) {
         return static_cast<int32_t>(static_cast<int64_t>(p) + 1); }>},
    {"EBOMatrix", kSingle, MeasurementReferenceGet},
    // The key answers for any start.
    {"id", ValueShape::SingleAnyStart, Fill<+[](Source s, int32_t p) {
         return IdAttributeValue(s.index.KeyOf(p, kCommentEntity)); }>},
};
// clang-format on

}  // namespace

const EntityAttributes &CommentAttributes() {
    static constexpr EntityAttributes kAttributes{kRows, true};
    return kAttributes;
}

}  // namespace driver
