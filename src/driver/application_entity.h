// The six application entities of the model and how a request's entity name
// selects one. Requests are dispatched without regard to letter case, while
// instance keys are kept under the name exactly as the request spelled it.
#pragma once

#include <string>
#include <string_view>

#include "plugin/ebodriv.h"

namespace driver {

enum class ApplicationEntity {
    None,
    Measurement,     // EBOMatrix
    Channel,         // EBOChannel
    Submatrix,       // submatrix
    LocalColumn,     // localcolumn
    DoubleSequence,  // double_sequence
    Comment,         // DataSetComment
};

// The canonical spellings, used where the driver itself makes ids or looks
// keys up (relation attributes, the id attribute).
inline constexpr char kMeasurementEntity[] = "EBOMatrix";
inline constexpr char kChannelEntity[] = "EBOChannel";
inline constexpr char kSubmatrixEntity[] = "submatrix";
inline constexpr char kLocalColumnEntity[] = "localcolumn";
inline constexpr char kDoubleSequenceEntity[] = "double_sequence";
inline constexpr char kCommentEntity[] = "DataSetComment";

// The entity a name selects, comparing without regard to letter case; None
// for any other name.
ApplicationEntity ApplicationEntityOf(std::string_view name);

// The entity name stored in a host id; empty for a null id or a null name, so
// that such an id selects no entity.
std::string EntityNameOf(const ToInstExIdDa *id);

}  // namespace driver
