// Channel values of the header-file reader: reading the data files, decoding
// the stored number formats, caching per channel, and the extent.
//
// Placeholder state: implicit channels are answered from their header;
// values of explicit channels are not read yet.
#include "files/header_reader.h"

namespace EboFile {

bool TOEBOMatrix::LoadChannelValues(int ch) {
    (void)ch;
    return false;
}

void TOEBOMatrix::LoadAllChannels() {
    for (int ch = 0; ch < GetChannelCount(); ++ch) LoadChannelValues(ch);
}

double TOEBOMatrix::GetValue(int ch, int i) {
    ChannelHeader *channel = Channel(ch);
    if (channel == nullptr) return 0.0;
    if (channel->isImplicit) return channel->startOrOffset + i * channel->incrementOrFactor;
    if (static_cast<size_t>(ch) >= valueArrays_.size() || !valueArrays_[ch]) {
        if (!LoadChannelValues(ch)) return 0.0;
    }
    if (i < 0 || i >= channel->valueCount) return 0.0;
    return valueArrays_[ch][i];
}

bool TOEBOMatrix::SetValue(int ch, int i, double v) {
    ChannelHeader *channel = Channel(ch);
    if (channel == nullptr || static_cast<size_t>(ch) >= valueArrays_.size() || !valueArrays_[ch] ||
        i < 0 || i >= channel->valueCount)
        return false;
    valueArrays_[ch][i] = v;
    return true;
}

const double *TOEBOMatrix::GetValues(int ch) {
    ChannelHeader *channel = Channel(ch);
    if (channel == nullptr || channel->isImplicit) return nullptr;
    if (static_cast<size_t>(ch) >= valueArrays_.size() || !valueArrays_[ch]) {
        if (!LoadChannelValues(ch)) return nullptr;
    }
    return valueArrays_[ch].get();
}

bool TOEBOMatrix::GetChannelExtend(int ch, double &min, double &max, int first, int last) {
    (void)first;
    (void)last;
    ChannelHeader *channel = Channel(ch);
    if (channel == nullptr || !channel->isImplicit) return false;
    min = channel->minimum;
    max = channel->maximum;
    return true;
}

bool TOEBOMatrix::UnloadChannel(int ch) {
    if (ch < 0 || static_cast<size_t>(ch) >= valueArrays_.size()) return false;
    valueArrays_[ch].reset();
    return true;
}

bool TOEBOMatrix::UnloadAllChannels() {
    for (int ch = 0; ch < GetChannelCount(); ++ch) UnloadChannel(ch);
    return true;
}

}  // namespace EboFile
