// Small measurements written into a scratch directory for tests that need
// files of their own: to make them fail between calls (removed, truncated,
// replaced or unreadable) or to run every request on every reader.
#pragma once

#include <string>
#include <vector>

#include "../common/scratch_dir.h"

namespace ebotest {

// A header file with its data files:
//   faults.dat   English header: global texts, date and time, four comment
//                texts (the third empty) and two names, four channels;
//   faults.i16   channel Force: 20 INT16 values in channel storage, the
//                eighth the no-value -999;
//   faults.r32   channels Pressure and Temp: 20 rows of two REAL32 values.
// Channel Time (position 0) is implicit: 20 values from 0 in steps of 0.5.
struct HeaderMeasurement {
    static constexpr int kValues = 20;
    static std::string Write(const testing_support::ScratchDir &dir);
    static std::vector<std::string> HeaderLines();
    static std::string Int16Bytes();
    static std::string Real32BlockBytes();
    // The values of Force, Pressure and Temp as the data files hold them.
    static double Force(int i);
    static double Pressure(int i);
    static double Temp(int i);
};

// An MME channel set: faults.chn naming three channels, faults.001 and
// faults.002 with 6 samples each (same timing), faults.003 missing.
struct MmeMeasurement {
    static constexpr int kSamples = 6;
    static std::string Write(const testing_support::ScratchDir &dir);
    static std::string ListText();
    static std::string ChannelText(const char *code, double scale);
    static double Sample(int i, double scale);
};

}  // namespace ebotest
