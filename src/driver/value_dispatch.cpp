// The attribute values of the application entities: one call reads one
// attribute of one instance, chosen by the id's entity name (without regard
// to letter case) and addressed by the index recorded for the id's key.
#include "driver/application_entity.h"
#include "driver/meas_file_driver.h"
#include "plugin/status.h"

namespace driver {

void ToMeasFileDriver::ApplicationValuesGet(ToInstExIdDa *id, ToValueDa *value,
                                            DriverStatus *status) {
    plugin::SetCode(status, EBODRIV_OK);
    // A missing record has nowhere to take a value; without a reader there
    // is nothing to answer from.
    if (value == nullptr || !reader_) return;
    switch (ApplicationEntityOf(EntityNameOf(id))) {
        case ApplicationEntity::Measurement:
            MeasurementValuesGet(value, status);
            break;
        case ApplicationEntity::Channel:
            ChannelValuesGet(IndexOfId(id), value, status);
            break;
        case ApplicationEntity::Submatrix:
            SubmatrixValuesGet(IndexOfId(id), value, status);
            break;
        case ApplicationEntity::LocalColumn:
            LocalColumnValuesGet(IndexOfId(id), value, status);
            break;
        case ApplicationEntity::DoubleSequence:
            DoubleSequenceValuesGet(IndexOfId(id), value, status);
            break;
        case ApplicationEntity::Comment:
            CommentValuesGet(IndexOfId(id), value, status);
            break;
        case ApplicationEntity::None:
            break;
    }
}

}  // namespace driver
