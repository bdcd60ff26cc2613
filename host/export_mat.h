// The export as a MATLAB file (version 7.3, which MATLAB loads and HDF5
// tools read): the column vector `time`, one column vector per channel
// named after it as a MATLAB name allows (Drehzahl, Temperatur_1, ...), NaN
// where a row has no value; the struct array `channels` with each column's
// name, unit, variable and channel index; the struct `measurement` with
// the measurement's attributes as fields. The vectors grow block by block
// (appended), so nothing of the table is held beyond one block of rows.
#pragma once

#include "export_table.h"

#include <string>
#include <vector>

struct _mat_t;

namespace ebohost {

class MatSink : public ExportSink {
public:
    // path: the file written; shown: its name in reports.
    MatSink(std::string path, std::string shown)
        : path_(std::move(path)), shown_(std::move(shown)) {}
    ~MatSink() override;
    bool Begin(const ExportLayout &layout, std::string &error) override;
    bool Write(const double *time, const double *cells, size_t rows, size_t stride,
               std::string &error) override;
    bool End(std::string &error) override;

private:
    std::string path_, shown_;
    _mat_t *mat_ = nullptr;
    const ExportLayout *layout_ = nullptr;
    std::vector<std::string> variables_;  // the time's, then each column's
};

// A MATLAB variable or field name made of text: letters, digits and '_'
// (others become '_'), starting with a letter, at most 63 characters, none
// of taken (which it joins).
std::string MatlabName(const std::string &text, std::vector<std::string> &taken);

}  // namespace ebohost
