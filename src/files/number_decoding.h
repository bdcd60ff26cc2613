// Decoding the stored number formats of a header's data files into doubles.
// Stored values are little-endian unless the header says the file is
// big-endian, in which case each value's bytes are reversed before decoding.
// Integer formats are masked with the channel's bit mask first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/number_format.h"

namespace EboFile {

// Bytes one stored value of format code takes; 0 for ASCII and for codes
// outside the table (such values cannot be read).
int32_t StoredWidth(int32_t code);

// The interval every decoded value of an integer format lies in (the mask
// only narrows it); false for the real formats, which can give any double.
bool DecodedRange(int32_t code, double &lo, double &hi);

// Reverses the order of n bytes in place.
void SwapBytes(unsigned char *bytes, int n);

// The 6-byte real: b0 the exponent with bias 129 (0 means 0.0 whatever the
// other bytes hold), the sign in the top bit of b5, a 39-bit fraction in b1
// (least significant) to the low 7 bits of b5, an implicit leading 1.
double DecodeReal48(const unsigned char *bytes);

// One stored value of format code at bytes (little-endian, already reversed
// if the file is big-endian), masked with mask where the format takes a mask.
// Reads StoredWidth(code) bytes; a code outside the table gives 0.0.
double DecodeValue(const unsigned char *bytes, int32_t code, int32_t mask);

// The bulk form of DecodeValue: n stored values, value k at src + k * stride,
// into out[k]. With swap each value's bytes are taken in reverse order (src
// is not changed). One loop per format, so a contiguous run (stride equal to
// the width) of a fixed-width integer format compiles to vector code.
void DecodeValues(const unsigned char *src, ptrdiff_t stride, size_t n, int32_t code, int32_t mask,
                  bool swap, double *out);

// Steps folded into the bulk decode loop, so that a run of values is decoded
// and converted in one pass: decoded numbers within markLow ... markHigh
// (tested before scaling) are marked, every number is scaled by
// v * factor + offset when scale is set, and marked ones are replaced by
// markReplacement.
struct DecodeSteps {
    bool scale = false;
    double factor = 1.0;
    double offset = 0.0;
    bool mark = false;
    double markLow = 0.0;
    double markHigh = 0.0;
    double markReplacement = 0.0;
};

// DecodeValues with the steps applied to each value in the same loop.
void DecodeValues(const unsigned char *src, ptrdiff_t stride, size_t n, int32_t code, int32_t mask,
                  bool swap, const DecodeSteps &steps, double *out);

}  // namespace EboFile
