/*
 * Resolves one channel of an opened driver into a column of doubles that can be read in pieces.
 * Open has to succeed first: it either takes two parameters from which the values are computed, or
 * finds the value sequence and checks the data file behind it. Read then follows one of these two
 * ways, and Format turns a value into text by the flags Open left. A lookup by index or name
 * supplies the index Open needs, and a small progress line on stderr serves long loops.
 */
#include "ebohost_channel.h"

#include "ebohost_attributes.h"
#include "ebohost_model.h"
#include "value_format.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define EBOHOST_ISATTY(f) _isatty(_fileno(f))
#else
#include <unistd.h>
#define EBOHOST_ISATTY(f) isatty(fileno(f))
#endif

namespace ebohost {
namespace {

// Reports message as a failure on stderr; answers false.
bool Refuse(const std::string &message) {
    Fail(kExitFailed, message);
    return false;
}

// The record for attribute of id, start and requested as given; null
// (after a report on stderr) when the driver answers an error.
std::unique_ptr<HostValue> Get(CommandContext &ctx, EboDriver d, ToInstExIdDa *id,
                               const std::string &attribute, int32_t start = 1,
                               int32_t requested = 1) {
    auto value = std::make_unique<HostValue>(ctx.host(), attribute, start, requested);
    StatusRecord st(ctx.host());
    ctx.api().IndGetValues(d, id, value->ptr(), st.ptr());
    if (st.code() == EBODRIV_OK) return value;
    Fail(kExitFailed, "IndGetValues for " + attribute + " answered " + DescribeCode(st.code()));
    return nullptr;
}

// The first instance reference of a record, or null.
ToInstExIdDa *FirstId(const HostValue *value) {
    // The id stays with the record, so callers keep the record alive while they use the pointer
    // and do not pass it to ReleaseIds.
    if (value == nullptr || value->record().type != EBODRIV_DT_INSTANCE ||
        value->record().count < 1 || value->record().data == nullptr)
        return nullptr;
    return static_cast<ToInstExIdDa *const *>(value->record().data)[0];
}

int64_t NowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Just the channel's own id is released here; the column and sequence ids go with the records that
// hold them. ReleaseIds skips null, so this also works when Open found no channel.
ChannelColumn::~ChannelColumn() { ReleaseIds(ctx_, {reinterpret_cast<uintptr_t>(channel_)}); }

std::string ChannelColumn::Text(ToInstExIdDa *id, const char *attribute) {
    return TextAttribute(ctx_, d_, id, attribute);
}

// Answers 0 when the driver fails, the type is not a long or the record is empty, so callers
// cannot tell these cases from a stored 0.
int32_t ChannelColumn::Long(ToInstExIdDa *id, const char *attribute) {
    std::unique_ptr<HostValue> v = Get(ctx_, d_, id, attribute);
    if (!v || v->record().type != EBODRIV_DT_LONG || v->record().count < 1) return 0;
    return static_cast<const int32_t *>(v->record().data)[0];
}

// Call it once per object, because channel_ is given back by the destructor alone. After false the
// object may be partly filled and must not be read.
bool ChannelColumn::Open(int32_t index, const std::string &measurementPath) {
    StatusRecord st(ctx_.host());
    channel_ = InstanceAt(ctx_, d_, "EBOChannel", index, st);
    if (channel_ == nullptr)
        return Refuse("no channel " + std::to_string(index) + ": " + DescribeCode(st.code()));
    index_ = index;
    name_ = Text(channel_, "name");
    unit_ = Text(channel_, "unit_string");
    format_ = Text(channel_, "chndatatype");
    display_ = Text(channel_, "display");
    singlePrecision_ = Text(channel_, "datatype") == "DT_FLOAT";
    localColumn_ = Get(ctx_, d_, channel_, "local_columns");
    ToInstExIdDa *column = FirstId(localColumn_.get());
    if (column == nullptr) return Refuse("channel " + name_ + " has no local column");
    // An implicit column has no sequence and no portion record, and its data file is not checked:
    // available_ equals count_ from the start.
    if (Text(column, "sequence_representation") == "implicit_linear") {
        std::unique_ptr<HostValue> p = Get(ctx_, d_, column, "generation_parameters", 1, 2);
        if (!p || p->record().type != EBODRIV_DT_DOUBLE || p->record().count != 2)
            return Refuse("channel " + name_ + " has no generation parameters");
        implicit_ = computed_ = true;
        startValue_ = static_cast<const double *>(p->record().data)[0];
        increment_ = static_cast<const double *>(p->record().data)[1];
        count_ = available_ = Long(channel_, "no_of_values");
        return true;
    }
    sequenceRef_ = Get(ctx_, d_, column, "values");
    sequence_ = FirstId(sequenceRef_.get());
    if (sequence_ == nullptr) return Refuse("channel " + name_ + " has no value sequence");
    HostString attribute(ctx_.host(), "values");
    StatusRecord cst(ctx_.host());
    // The driver writes the number of values straight into count_, which the file check below and
    // the callers' ranges build on.
    ctx_.api().IndCountValues(d_, sequence_, attribute.ptr(), &count_, cst.ptr());
    if (cst.code() != EBODRIV_OK)
        return Refuse("IndCountValues answered " + DescribeCode(cst.code()));
    available_ = count_;
    // One record serves all calls of Read, which sets its start and requested anew each time.
    portion_ = std::make_unique<HostValue>(ctx_.host(), "values", 1, kPortion);
    // Comes last because it needs channel_, format_ and count_, and may lower the available_ just
    // set.
    CheckDataFile(measurementPath);
    return true;
}

void ChannelColumn::CheckDataFile(const std::string &measurementPath) {
    dataFile_ = Text(channel_, "filename");
    if (count_ <= 0) return;  // nothing to read, so nothing can be missing
    DataFileCheck check;
    if (IsChannelList(measurementPath)) {
        // The time channels of an MME list have no file: the driver makes
        // their values.
        if (dataFile_.empty()) {
            computed_ = true;
            return;
        }
        check = CheckChannelFile(dataFile_, count_);
    } else {
        BinaryLayout layout;
        layout.count = count_;
        layout.width = FormatWidth(format_);
        layout.first = Long(channel_, "pointer_1st_val");
        layout.blocks = Text(channel_, "storage_mode") == "BLOCK";
        layout.block = Long(channel_, "offset_for_block");
        check = CheckBinaryDataFile(dataFile_, layout);
    }
    dataProblem_ = check.problem;
    dataMissing_ = check.missing;
    // A file may hold more than the header promises: 120 values found for a count of 100 give 100.
    // The clamp also keeps the result within int32_t.
    available_ = static_cast<int32_t>(std::clamp<int64_t>(check.available, 0, count_));
}

std::string ChannelColumn::DataProblemReport() const {
    return "channel " + name_ + ": data file " + (dataFile_.empty() ? "(none named)" : dataFile_) +
           " " + dataProblem_;
}

bool ChannelColumn::is_time() const { return implicit_ || SameName(display_, "time"); }

// The caller provides room for n values in out and stays below available() for a stored channel.
bool ChannelColumn::Read(int32_t first, int32_t n, double *out) {
    if (implicit_) {
        // Each value comes from its position, not from the one before, so rounding does not add up
        // and portions join exactly. With start 0.5 and increment 0.25, position 2 gives 1.0.
        for (int32_t k = 0; k < n; ++k)
            out[k] = startValue_ + static_cast<double>(first + k) * increment_;
        return true;
    }
    ToValueDa *record = portion_->ptr();
    // Positions count from 0 here and from 1 in the record: first 65536 becomes start 65537.
    record->start = first + 1;
    record->requested = n;
    StatusRecord st(ctx_.host());
    ctx_.api().IndGetValues(d_, sequence_, record, st.ptr());
    if (st.code() != EBODRIV_OK)
        return Refuse("channel " + name_ + ": IndGetValues for its values answered " +
                      DescribeCode(st.code()));
    // Anything but exactly n doubles is refused, so out is never left partly filled on success.
    if (record->type != EBODRIV_DT_DOUBLE || record->count != n || record->data == nullptr)
        return Refuse("channel " + name_ + ": " + std::to_string(record->count) +
                      " values delivered for " + std::to_string(n));
    std::copy_n(static_cast<const double *>(record->data), n, out);
    return true;
}

std::string ChannelColumn::Format(double v) const {
    if (IsNoValue(v)) return std::string();
    const float f = static_cast<float>(v);
    // A stored float 0.1 arrives as 0.10000000149011612 and survives the round trip through float,
    // so it prints as a float. A value that does not survive it keeps its full double form.
    if (singlePrecision_ && static_cast<double>(f) == v) return FormatFloat(f);
    return computed_ ? FormatComputed(v) : FormatDouble(v);
}

int32_t FindChannel(CommandContext &ctx, EboDriver d, const std::string &text) {
    StatusRecord st(ctx.host());
    const int32_t count = CountOf(ctx, d, "EBOChannel", st);
    int32_t index = 0;
    // An index wins over a name: with five channels "3" means index 3 even if another channel is
    // called "3". With two channels it is out of range and is tried as a name.
    if (ParseInt(text, index) && index >= 0 && index < count) return index;
    std::vector<std::string> names;
    for (int32_t skip = 0; skip < count; skip += 256) {
        std::vector<uintptr_t> ids = GetIds(ctx, d, "EBOChannel", skip, 256, st);
        for (uintptr_t id : ids)
            names.push_back(TextAttribute(ctx, d, reinterpret_cast<ToInstExIdDa *>(id), "name"));
        ReleaseIds(ctx, ids);
        // Ends the loop when the driver delivers fewer instances than it counted.
        if (ids.empty()) break;
    }
    // The position in names is the channel index, and of equal names the first is taken.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == ArgumentText(text)) return static_cast<int32_t>(i);
    std::string list;
    for (size_t i = 0; i < names.size(); ++i)
        list += (i > 0 ? ", " : "") + std::to_string(i) + " " + names[i];
    Fail(kExitUsage, "no channel " + ArgumentText(text) + " (of " + std::to_string(count) +
                         (count > 0 ? ": " + list : std::string()) + ")");
    return -1;
}

// The text what is kept as a pointer and must outlive this object. The half second before the
// first output runs from here.
Progress::Progress(const char *what, int64_t total)
    : what_(what), total_(total), enabled_(EBOHOST_ISATTY(stderr) != 0), begin_(NowMilliseconds()) {}

Progress::~Progress() {
    // Overwrites the line with 50 blanks and puts the cursor back, so that later output starts on
    // an empty line.
    if (shown_) std::fprintf(stderr, "\r%*s\r", 50, "");
}

void Progress::Update(int64_t done) {
    if (!enabled_ || total_ <= 0) return;
    if (NowMilliseconds() - begin_ < 500) return;
    const int percent = static_cast<int>(done * 100 / total_);
    // Redraws when the whole percent changes: of 1000000 rows, 420000 to 429999 all show 42.
    if (shown_ && percent == percent_) return;
    percent_ = percent;
    shown_ = true;
    std::fprintf(stderr, "\r%s: %3d%% (%lld of %lld rows)", what_, percent,
                 static_cast<long long>(done), static_cast<long long>(total_));
    std::fflush(stderr);
}

}  // namespace ebohost
