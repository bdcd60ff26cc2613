// Browsing a file as a host does: browse starts at the measurement, shows
// every attribute of it and follows its relation lists to the channels and
// the data-set comments; show prints every attribute (or the named ones) of
// any instance. Every value is printed with its type.
#include "ebohost_commands.h"
#include "ebohost_values.h"
#include "value_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace ebohost {
namespace {

// The attributes of each application entity, as the application model
// declares them.
const char *const kMeasurementAttributes[] = {"name",           "id",
                                              "description",    "filename",
                                              "origin_keyword", "revision_number",
                                              "title",          "author",
                                              "date",           "time",
                                              "time_format",    "novalue",
                                              "byte_order",     "font_name",
                                              "font_size",      "prop_font_name",
                                              "prop_font_size", "addtxt1",
                                              "addtxt2",        "addtxt3",
                                              "addtxt4",        "measurement_quantities",
                                              "submatrices",    "dataset_comments"};
// The order here is the order show prints in when no attribute is named on the command line.
// browse never uses this list: it prints a channel only as one id line of the measurement's
// relation.
const char *const kChannelAttributes[] = {"name",
                                          "id",
                                          "description",
                                          "unit_string",
                                          "filename",
                                          "channelnumber",
                                          "datatype",
                                          "chndatatype",
                                          "no_of_values",
                                          "minimum",
                                          "maximum",
                                          "novalue",
                                          "novalues",
                                          "monotone",
                                          "display",
                                          "rank",
                                          "storage_mode",
                                          "bitmask",
                                          "pointer_1st_val",
                                          "offset_for_block",
                                          "local_ascii_pointer",
                                          "separator_char",
                                          "decimal_char",
                                          "exponent_char",
                                          "ChnAttrInt1",
                                          "ChnAttrInt2",
                                          "ChnAttrInt3",
                                          "ChnAttrInt4",
                                          "ChnAttrInt5",
                                          "ChnAttrTxt1",
                                          "ChnAttrTxt2",
                                          "ChnAttrVal1",
                                          "ChnAttrVal2",
                                          "ChnAttrVal3",
                                          "ChnAttrVal4",
                                          "ChnAttrVal5",
                                          "ChnAttrVal6",
                                          "local_columns",
                                          "measurement"};
const char *const kSubmatrixAttributes[] = {"name", "id", "number_of_rows", "local_columns",
                                            "measurement"};
const char *const kLocalColumnAttributes[] = {"name",
                                              "id",
                                              "independent",
                                              "minimum",
                                              "maximum",
                                              "sequence_representation",
                                              "generation_parameters",
                                              "values",
                                              "submatrix",
                                              "measurement_quantity"};
// The values are a list attribute, so show prints at most the first kShownValues of a sequence,
// however long it is.
const char *const kSequenceAttributes[] = {"values"};
const char *const kCommentAttributes[] = {"name", "description", "CommentIndex", "id", "EBOMatrix"};

// Only the letters A to Z are folded, independent of the locale; any other byte, such as part of a
// UTF-8 character, has to match exactly.
bool EqualsNoCase(const std::string &a, const char *b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    // Both texts must end together, or a prefix would pass: "sub" against "submatrix" leaves the
    // loop at i = 3 with b[3] = 'm', so the answer is false.
    return i == a.size() && b[i] == '\0';
}

// The spans point at the static arrays above and so stay valid after the return. An entity that is
// not listed gives an empty span, which RunShow turns into a usage error asking for attribute
// names.
std::span<const char *const> AttributesOf(const std::string &entity) {
    if (EqualsNoCase(entity, "EBOMatrix")) return kMeasurementAttributes;
    if (EqualsNoCase(entity, "EBOChannel")) return kChannelAttributes;
    if (EqualsNoCase(entity, "submatrix")) return kSubmatrixAttributes;
    if (EqualsNoCase(entity, "localcolumn")) return kLocalColumnAttributes;
    if (EqualsNoCase(entity, "double_sequence")) return kSequenceAttributes;
    if (EqualsNoCase(entity, "DataSetComment")) return kCommentAttributes;
    return {};
}

// Values of a list attribute shown at most.
constexpr int32_t kShownValues = 20;

// Describes an id without trusting the pointer: the host is asked for its name first, and key and
// entity are read only when the host knows the id. A driver may hand back a value that is no id of
// this host, and reading through that could crash.
std::string IdText(const CommandContext &ctx, const ToInstExIdDa *id) {
    if (id == nullptr) return "(no id)";
    const char *name = ctx.host().EboHostIdName(id);
    if (name == nullptr) return "(not an id of this host)";
    return "key " + std::to_string(id->key) + "  " + (id->entity != nullptr ? id->entity : "") +
           "  " + ctx.Text(name);
}

// Element i of a delivered record as text.
std::string ElementText(const CommandContext &ctx, const ToValueDa &r, int32_t i) {
    const void *data = r.data;
    switch (r.type) {
        case EBODRIV_DT_BYTE:
            return std::to_string(static_cast<const uint8_t *>(data)[i]);
        case EBODRIV_DT_SHORT:
            return std::to_string(static_cast<const int16_t *>(data)[i]);
        case EBODRIV_DT_LONG:
            return std::to_string(static_cast<const int32_t *>(data)[i]);
        case EBODRIV_DT_LONGLONG:
            return std::to_string(static_cast<const int64_t *>(data)[i]);
        case EBODRIV_DT_FLOAT:
            return FormatFloat(static_cast<const float *>(data)[i]);
        case EBODRIV_DT_DOUBLE:
            return FormatDouble(static_cast<const double *>(data)[i]);
        case EBODRIV_DT_DATE: {
            const DateValue &d = static_cast<const DateValue *>(data)[i];
            const std::string text = FormatDate(d);
            // A date that FormatDate gives no text for is shown as its plain seconds, so the line
            // is not left blank.
            return text.empty() ? FormatDouble(d.seconds) : text;
        }
        case EBODRIV_DT_STRING: {
            // Each element is a pointer to a text of its own; a null one becomes an empty text in
            // ctx.Text.
            const char *text = static_cast<const char *const *>(data)[i];
            return ctx.Text(text);
        }
        case EBODRIV_DT_INSTANCE:
            // The array holds the ids as integers, each the address of a ToInstExIdDa, hence the
            // cast back to a pointer.
            return IdText(ctx, reinterpret_cast<const ToInstExIdDa *>(
                                    static_cast<const uintptr_t *>(data)[i]));
        // Types with no case here, such as DT_BLOB, get a placeholder instead of a guess at their
        // layout.
        default:
            return "?";
    }
}

// The number of values the driver says the attribute has (0 when it cannot say).
int32_t ValueCount(CommandContext &ctx, EboDriver d, ToInstExIdDa *id, const char *attribute) {
    HostString name(ctx.host(), attribute);
    StatusRecord st(ctx.host());
    int32_t count = 0;
    ctx.api().IndCountValues(d, id, name.ptr(), &count, st.ptr());
    return st.code() == EBODRIV_OK ? count : 0;
}

// Reads one attribute (its first values, at most kShownValues) and prints
// "attribute  TYPE  value", a list one value a line.
void PrintAttribute(CommandContext &ctx, EboDriver d, ToInstExIdDa *id, const char *attribute) {
    const int32_t total = ValueCount(ctx, d, id, attribute);
    // With 300 values only 20 are requested, with 3 only those 3. When the count is unknown, 20
    // are requested and the record tells how many came.
    const int32_t requested = total > 0 ? std::min(total, kShownValues) : kShownValues;
    // Ranges start at 1 for the driver, while the elements of the returned block are indexed from
    // 0. The HostValue owns what the driver delivers and frees it when this function returns, so r
    // must not outlive it.
    HostValue value(ctx.host(), attribute, 1, requested);
    StatusRecord st(ctx.host());
    ctx.api().IndGetValues(d, id, value.ptr(), st.ptr());
    const ToValueDa &r = value.record();
    std::printf("  %-24s ", attribute);
    // An error code alone does not end the output: if the driver still filled in a type, the
    // record is printed like any other. Only without a type does the code take the place of the
    // value.
    if (st.code() != EBODRIV_OK && r.type == EBODRIV_DT_UNKNOWN) {
        std::printf("-            (%s)\n", DescribeCode(st.code()).c_str());
        return;
    }
    if (r.type == EBODRIV_DT_UNKNOWN) {
        std::printf("-            (no value)\n");
        return;
    }
    // Never read past the block the host made, whatever the count says.
    int32_t count = r.data == nullptr ? 0 : r.count;
    const int32_t room = ctx.host().EboHostBlockCount(r.data);
    // A negative answer from EboHostBlockCount sets no limit, so the record's own count stands.
    if (room >= 0 && room < count) count = room;
    // The short form needs one declared value that is really in the block. A single instance id
    // still goes to the list form below, so a relation looks the same with one entry as with many.
    if (r.type != EBODRIV_DT_INSTANCE && r.count == 1 && count == 1) {
        std::printf("%-12s %s\n", TypeName(r.type), ElementText(ctx, r, 0).c_str());
        return;
    }
    // The bracket shows the count in the record, and the suffix appears only when the driver has
    // more: 20 delivered out of 300 gives "[20] of 300". With an unknown total of 0 there is no
    // suffix.
    std::printf("%s[%d]%s\n", TypeName(r.type), r.count,
                total > r.count ? (" of " + std::to_string(total)).c_str() : "");
    for (int32_t i = 0; i < count; ++i)
        std::printf("      %s\n", ElementText(ctx, r, i).c_str());
}

// The references an attribute of the measurement holds, one line each.
void PrintRelation(CommandContext &ctx, EboDriver d, ToInstExIdDa *measurement, const char *title,
                   const char *attribute) {
    const int32_t total = ValueCount(ctx, d, measurement, attribute);
    // Without a count from the driver the whole list is asked for: the
    // driver cuts the range at the last value.
    HostValue value(ctx.host(), attribute, 1, total > 0 ? total : INT32_MAX);
    StatusRecord st(ctx.host());
    ctx.api().IndGetValues(d, measurement, value.ptr(), st.ptr());
    const ToValueDa &r = value.record();
    // A record that is not a list of ids, or has no data, counts as 0 entries, so the title line
    // is still printed, followed by the status code if there was an error.
    const int32_t n = r.type == EBODRIV_DT_INSTANCE && r.data != nullptr ? r.count : 0;
    std::printf("%s (%d, EBOMatrix.%s)\n", title, n, attribute);
    if (st.code() != EBODRIV_OK) std::printf("  (%s)\n", DescribeCode(st.code()).c_str());
    for (int32_t i = 0; i < n; ++i)
        std::printf("  %-3d %s\n", i, ElementText(ctx, r, i).c_str());
}

}  // namespace

int RunBrowse(CommandContext &ctx, const std::vector<std::string> &args) {
    OpenedDriver driver(ctx);
    // Open has already reported the reason on stderr, so only the exit code is left to give. The
    // model is loaded because instances and values are requested next.
    if (!driver.Open(args[0], true)) return kExitFailed;
    StatusRecord st(ctx.host());
    std::vector<uintptr_t> ids = GetIds(ctx, driver.get(), "EBOMatrix", 0, 1, st);
    // The driver may answer with no ids or with a null one. ReleaseIds runs in both cases, as the
    // vector came from GetIds.
    if (ids.empty() || ids[0] == 0) {
        ReleaseIds(ctx, ids);
        return Fail(kExitFailed, "the driver gave no measurement: " + DescribeCode(st.code()));
    }
    // Borrowed from ids: the pointer is valid until ReleaseIds below, so each use of it has to
    // come before that call.
    auto *measurement = reinterpret_cast<ToInstExIdDa *>(ids[0]);
    std::printf("measurement  %s\n", IdText(ctx, measurement).c_str());
    for (const char *attribute : kMeasurementAttributes) {
        // The copy makes == compare the characters; between two const char pointers it would
        // compare addresses.
        const std::string a = attribute;
        // Channels and comments are printed as relations after the plain attributes. submatrices
        // is left out of browse altogether; show prints it.
        if (a == "measurement_quantities" || a == "submatrices" || a == "dataset_comments")
            continue;
        PrintAttribute(ctx, driver.get(), measurement, attribute);
    }
    PrintRelation(ctx, driver.get(), measurement, "channels", "measurement_quantities");
    PrintRelation(ctx, driver.get(), measurement, "comments", "dataset_comments");
    std::printf("(ebohost show FILE ENTITY INDEX prints every attribute of one instance)\n");
    // The ids go back while the driver still exists, since driver is destroyed only on return.
    ReleaseIds(ctx, ids);
    return kExitOk;
}

int RunShow(CommandContext &ctx, const std::vector<std::string> &args) {
    int32_t index = 0;
    // The arguments are checked before the file is opened, so a bad INDEX such as "-1" or "x"
    // costs no driver call and answers kExitUsage.
    if (!ParseInt(args[2], index) || index < 0)
        return Fail(kExitUsage, "INDEX must be a number from 0 on: " + args[2]);
    std::vector<const char *> attributes;
    // The pointers refer to the strings in args, which outlive this function.
    for (size_t i = 3; i < args.size(); ++i) attributes.push_back(args[i].c_str());
    if (attributes.empty()) {
        // The built-in list is needed only when no attribute is named. An entity unknown here can
        // still be shown by naming its attributes, and the driver then decides whether it exists.
        const std::span<const char *const> all = AttributesOf(args[1]);
        if (all.empty())
            return Fail(kExitUsage, "no attribute list for " + args[1] + "; name the attributes");
        attributes.assign(all.begin(), all.end());
    }

    OpenedDriver driver(ctx);
    if (!driver.Open(args[0], true)) return kExitFailed;
    StatusRecord st(ctx.host());
    ToInstExIdDa *id = InstanceAt(ctx, driver.get(), args[1], index, st);
    // A null id leaves nothing to release, so returning at once leaks nothing.
    if (id == nullptr)
        return Fail(kExitFailed,
                    "no instance " + args[2] + " of " + args[1] + ": " + DescribeCode(st.code()));
    std::printf("%s %d  %s\n", args[1].c_str(), index, IdText(ctx, id).c_str());
    // An attribute that cannot be read reports that on its own line and the loop goes on; the exit
    // code stays kExitOk.
    for (const char *attribute : attributes) PrintAttribute(ctx, driver.get(), id, attribute);
    ReleaseIds(ctx, {reinterpret_cast<uintptr_t>(id)});
    return kExitOk;
}

}  // namespace ebohost
