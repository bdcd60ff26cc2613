// What the attribute values of the application entities are read from: the
// driver's open file and what the driver holds for it. The value code of
// each entity is a set of functions over this, and the helpers below are
// what the entities of one channel share.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "driver/instance_index.h"
#include "files/meas_matrix.h"
#include "plugin/ebodriv.h"
#include "plugin/value_record.h"

namespace driver {

// comment position -> (comment name, comment text)
using CommentTable = std::map<int32_t, std::pair<std::string, std::string>>;

// The comment table of a loaded file: every comment position whose name or
// text is not empty.
CommentTable ReadCommentTable(EboFile::TOMeasMatrix &reader);

struct ValueSource {
    EboFile::TOMeasMatrix &reader;
    InstanceIndex &index;  // ids made for references are recorded here
    const plugin::NoValueDefaults &noValues;
    const CommentTable &comments;
    const std::string &filePath;
    const std::string &fileTitle;
};

// The extent of channel p as its minimum and maximum attributes deliver it.
struct ChannelExtent {
    double minimum;
    double maximum;
};
ChannelExtent ExtentOf(const ValueSource &source, int32_t p);

// An id for position p of entity, named after channel p; and one for the
// measurement.
ToInstExIdDa *ChannelReference(const ValueSource &source, int32_t p, const char *entity,
                               DriverStatus *status);
ToInstExIdDa *MeasurementReference(const ValueSource &source, DriverStatus *status);

// Fills the record with the one reference. When the record cannot take it
// (it is locked, or the host has no block for it) the id goes back to the
// host, so that none is left that the host does not know it holds. A null
// handle (the id could not be made) is delivered as it is.
void DeliverReference(ToValueDa *value, ToInstExIdDa *handle);

// Replaces the n values of channel p that match one of its no-value markers
// by the host's double no-value default.
void ReplaceChannelNoValues(const ValueSource &source, int32_t p, double *values, int64_t n);

}  // namespace driver
