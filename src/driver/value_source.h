// What the attribute values of the application entities are read from: the
// driver's open file and what the driver holds for it. The value code of
// each entity is a set of functions over this, and the helpers below are
// what the entities of one channel share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/instance_index.h"
#include "files/meas_matrix.h"
#include "plugin/ebodriv.h"
#include "plugin/value_record.h"

namespace driver {

// The data-set comments of a loaded file: every comment position whose name
// or text is not empty, in order of position. Names and texts are read from
// the reader the table was made for, which the table keeps alive: a header of
// millions of comments holds them once, and a failed load that replaces the
// driver's reader leaves the comments those of the last good one. Which
// positions are empty is found the first time the entries are counted or
// listed, so opening a file reads no comment twice.
class CommentTable {
public:
    CommentTable() = default;
    explicit CommentTable(std::shared_ptr<EboFile::TOMeasMatrix> reader);

    // Name and text of position p; empty for a position without an entry.
    std::string NameOf(int32_t p) const;
    std::string TextOf(int32_t p) const;
    // The number of entries.
    int32_t Size() const;
    // The position of entry k, 0 <= k < Size().
    int32_t PositionOf(int32_t k) const;

private:
    // Fills empty_ once.
    void FindEmptyPositions() const;

    std::shared_ptr<EboFile::TOMeasMatrix> reader_;
    int32_t count_ = 0;  // comment positions of the reader
    mutable bool scanned_ = false;
    // The positions below count_ with neither name nor text, ascending: in a
    // real header few or none.
    mutable std::vector<int32_t> empty_;
};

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
