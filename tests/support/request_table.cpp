/*
 * Holds one fixed table of requests and turns each into a call on the driver's exports, with the
 * status and the outputs rendered as text, so that two runs can be compared by plain equality. A
 * RequestRunner fetches the instance id it needs when it is made; Ready must be asked before Run,
 * which picks the call by the request's kind and renders host objects while they are still held.
 * ProbeState uses the same rendering for a snapshot of the driver that can be compared before and
 * after a failure.
 */
#include "request_table.h"

#include <cctype>
#include <iomanip>
#include <sstream>

#include "driver/attribute_table.h"

namespace ebotest {

namespace {

// Marks a value record the driver has not touched.
constexpr int32_t kUntouchedType = 77;
// Room for the ids of one listing: more than any entity of the test files has.
constexpr int32_t kListRoom = 256;

// The attribute names the driver's table of entity answers, spelled as the
// model spells them, and one it does not know.
std::vector<const char *> AttributesOf(const char *entity) {
    // Only pointers are copied here, and the requests keep them, so the driver's names must live
    // as long as the request table.
    std::vector<const char *> names = driver::AttributeNamesOf(entity);
    names.push_back("no_such_attribute");
    return names;
}

// Each position is combined with each attribute, and each pair gives two requests, one for the
// values and one for their count.
struct EntityAttributes {
    const char *entity;
    std::vector<const char *> attributes;
    std::vector<int32_t> positions;
};

// Requests hold bare character pointers to literals or to names in the driver's table. Text built
// in a local string must not be put into one, as it would be gone when this function returns.
std::vector<Request> BuildRequests() {
    using K = RequestKind;
    std::vector<Request> all = {
        {.kind = K::Initialize}, {.kind = K::Refresh}, {.kind = K::LoadModel}};

    // The list also holds a lower-case spelling of EBOChannel and a name that is no entity, so
    // lookups by odd names are requested as well.
    const char *const entities[] = {"EBOMatrix",   "EBOChannel",      "submatrix",
                                    "localcolumn", "double_sequence", "DataSetComment",
                                    "environment", "name_map",        "attribute_map",
                                    "ebochannel",  "no_such_entity"};
    for (const char *entity : entities) {
        all.push_back({.kind = K::CountInstances, .entity = entity});
        // max 0 lists every application instance and no meta instance
        all.push_back({.kind = K::GetInstances, .entity = entity, .start = 0, .requested = 0});
        all.push_back({.kind = K::GetInstances, .entity = entity, .start = 0, .requested = 100});
        // A window inside the listing: skip 1 and max 2 ask for the second and third instance.
        all.push_back({.kind = K::GetInstances, .entity = entity, .start = 1, .requested = 2});
    }

    // Every attribute of every entity, at positions that reach every kind of
    // channel (implicit, channel storage, block storage, a channel of an MME
    // set whose file is missing, a generated time channel) and comment.
    const std::vector<EntityAttributes> table = {
        {"EBOMatrix", AttributesOf("EBOMatrix"), {0}},
        {"EBOChannel", AttributesOf("EBOChannel"), {0, 1, 2, 3}},
        {"submatrix", AttributesOf("submatrix"), {1}},
        {"localcolumn", AttributesOf("localcolumn"), {0, 1, 2, 3}},
        {"double_sequence", AttributesOf("double_sequence"), {0, 1, 2, 3}},
        {"DataSetComment", AttributesOf("DataSetComment"), {0, 2, 3}},
        {"environment", {"entity_mapping", "no_such_attribute"}, {0}},
        {"name_map",
         {"entity_name", "alias_names", "attribute_mapping", "no_such_attribute"},
         {0, 1}},
        {"attribute_map", {"attribute_name", "alias_names", "no_such_attribute"}, {0, 17}},
    };
    for (const EntityAttributes &e : table) {
        for (int32_t position : e.positions) {
            for (const char *attribute : e.attributes) {
                // start and requested keep their default of 1, so this asks for the first value
                // alone; the portions further down vary them.
                all.push_back({.kind = K::GetValues,
                               .entity = e.entity,
                               .position = position,
                               .attribute = attribute});
                all.push_back({.kind = K::CountValues,
                               .entity = e.entity,
                               .position = position,
                               .attribute = attribute});
            }
        }
    }

    // The ranged attributes, in portions: whole, a middle part, past the end.
    struct Ranged {
        const char *entity;
        int32_t position;
        const char *attribute;
    };
    std::vector<Ranged> ranged;
    // double_sequence is taken at three positions so that the portions meet channel, block and
    // implicit storage of the header file.
    const std::pair<const char *, std::vector<int32_t>> rangedAt[] = {
        {"EBOMatrix", {0}}, {"localcolumn", {0}}, {"double_sequence", {1, 2, 0}}};
    for (const auto &[entity, positions] : rangedAt) {
        // The rows come from the driver's own table, so an attribute that becomes ranged there
        // gets its portions here without a change to this list.
        for (const driver::AttributeRow &row :
             driver::AttributesOf(driver::ApplicationEntityOf(entity)).rows) {
            if (row.shape != driver::ValueShape::Ranged) continue;
            // The name is kept as a C string through data(), so it must end with a null character
            // in the driver's table.
            for (int32_t position : positions)
                ranged.push_back({entity, position, row.name.data()});
        }
    }
    // The mapping entities are not covered by the loop above, so their attributes are added by
    // hand.
    ranged.insert(ranged.end(), {{"name_map", 0, "attribute_mapping"},
                                 {"name_map", 1, "alias_names"},
                                 {"environment", 0, "entity_mapping"}});
    // Each pair is start, counted from 1, and requested. On 20 values {2, 3} asks for the second
    // to fourth and {5, 1} for the fifth alone; both also fit the 6 samples of an MME channel.
    const std::pair<int32_t, int32_t> portions[] = {{1, 1000}, {2, 3}, {5, 1}, {1000, 5}};
    for (const Ranged &r : ranged) {
        for (const auto &[start, requested] : portions) {
            all.push_back({.kind = K::GetValues,
                           .entity = r.entity,
                           .position = r.position,
                           .attribute = r.attribute,
                           .start = start,
                           .requested = requested});
        }
    }

    const char *const parameterRequests[] = {
        "<method><FileNameGet></FileNameGet></method>",
        "<method><FilePathGet>x</FilePathGet></method>",
        "<method><NiceDescriptionGet></NiceDescriptionGet></method>",
        "<method><NoSuchMethod></NoSuchMethod></method>",
        "<?xml version=\"1.0\"?><method><FileNameGet/></method>",
        "not xml at all",
    };
    // The attribute field carries the whole request text, since this kind has no attribute of its
    // own.
    for (const char *text : parameterRequests)
        all.push_back({.kind = K::GetParameter, .attribute = text});

    const std::pair<const char *, int32_t> keyed[] = {
        {"EBOMatrix", 0},       {"EBOChannel", 2},     {"submatrix", 1}, {"localcolumn", 1},
        {"double_sequence", 1}, {"DataSetComment", 2}, {"name_map", 0},  {"ebochannel", 1}};
    for (const auto &[entity, position] : keyed)
        all.push_back({.kind = K::PersistentKey, .entity = entity, .position = position});

    // Beside plain keys there are leading blanks, a name without a number, a number too large for
    // 32 bits and an empty key, so that the parsing of keys also runs under failures.
    const char *const keys[] = {"EBOMatrix 1",
                                "EBOChannel 2",
                                "  EBOChannel 4",
                                "submatrix 3",
                                "DataSetComment 1",
                                "DataSetComment 3",
                                "DataSetComment 9",
                                "localcolumn 1",
                                "EBOChannel",
                                "EBOChannel 99999999999",
                                ""};
    for (const char *key : keys) all.push_back({.kind = K::InstanceByKey, .attribute = key});
    return all;
}

const char *KindName(RequestKind kind) {
    switch (kind) {
        case RequestKind::Initialize:
            return "Initialize";
        case RequestKind::Refresh:
            return "Refresh";
        case RequestKind::LoadModel:
            return "LoadModel";
        case RequestKind::CountInstances:
            return "CountInstances";
        case RequestKind::GetInstances:
            return "GetInstances";
        case RequestKind::GetValues:
            return "GetValues";
        case RequestKind::CountValues:
            return "CountValues";
        case RequestKind::GetParameter:
            return "GetParameter";
        case RequestKind::PersistentKey:
            return "PersistentKey";
        case RequestKind::InstanceByKey:
            return "InstanceByKey";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new kind lacks its name.
    return "?";
}

// A kind whose call in Run passes id_ must be listed here, otherwise the constructor fetches no id
// and Ready still answers true.
bool HasInstance(RequestKind kind) {
    return kind == RequestKind::GetValues || kind == RequestKind::CountValues ||
           kind == RequestKind::PersistentKey;
}

std::string Quoted(const char *text) {
    // The quotes keep a null pointer apart from an empty text and from the text null: they render
    // as null, '' and 'null'.
    return text == nullptr ? std::string("null") : "'" + std::string(text) + "'";
}

std::string RenderId(const ToInstExIdDa *id) {
    if (id == nullptr) return "null";
    // The name comes from the host, not from the id, so an id the host gives no name for shows up
    // in the answer as not live.
    const char *name = Host().EboHostIdName(id);
    std::ostringstream os;
    os << (id->entity != nullptr ? id->entity : "?") << "#" << id->key << " "
       << (name != nullptr ? Quoted(name) : std::string("(not a live id)"));
    return os.str();
}

std::string RenderRecord(const ToValueDa &r) {
    // Both conditions are needed: a driver that clears the record changes the type, and that must
    // read differently from a record it never wrote.
    if (r.type == kUntouchedType && r.data == nullptr) return "untouched";
    std::ostringstream os;
    // 17 significant digits tell any two different doubles apart, so a changed value cannot hide
    // behind rounding.
    os << std::setprecision(17) << "type " << r.type << " count " << r.count;
    if (r.data == nullptr) return os.str() + " no data";
    os << ":";
    // The count is taken from the record as it stands, so it must not exceed the number of values
    // that data holds.
    for (int32_t i = 0; i < r.count; ++i) {
        os << " ";
        switch (r.type) {
            case EBODRIV_DT_BYTE:
                // Without the cast a uint8_t would be printed as a character.
                os << int(static_cast<const uint8_t *>(r.data)[i]);
                break;
            case EBODRIV_DT_SHORT:
                os << static_cast<const int16_t *>(r.data)[i];
                break;
            case EBODRIV_DT_LONG:
                os << static_cast<const int32_t *>(r.data)[i];
                break;
            case EBODRIV_DT_LONGLONG:
                os << static_cast<const int64_t *>(r.data)[i];
                break;
            case EBODRIV_DT_DOUBLE:
                os << static_cast<const double *>(r.data)[i];
                break;
            case EBODRIV_DT_DATE: {
                const DateValue &d = static_cast<const DateValue *>(r.data)[i];
                os << d.seconds << "+" << d.fraction;
                break;
            }
            case EBODRIV_DT_STRING:
                os << Quoted(static_cast<char *const *>(r.data)[i]);
                break;
            case EBODRIV_DT_INSTANCE:
                // Instance values are ids stored as integers, so each is turned back into a
                // pointer before it is rendered.
                os << RenderId(reinterpret_cast<const ToInstExIdDa *>(
                    static_cast<const uintptr_t *>(r.data)[i]));
                break;
            default:
                // The width of an unknown type is not known, so data is not read; one mark is
                // printed for each value.
                os << "?";
                break;
        }
    }
    return os.str();
}

// The code and the message of a status record.
Answer AnswerOf(const Status &st, std::string text) {
    // The message is part of the text, so two answers with the same code but different messages
    // are not equal.
    if (st.raw_message() != nullptr) text += " message " + Quoted(st.raw_message());
    return Answer{st.code(), std::move(text)};
}

// IndGetInstance of entity; the ids are rendered and released.
std::string ListInstances(EboDriver d, const char *entity, int32_t skip, int32_t max, Status &st) {
    HostString e(entity), second("");
    std::vector<uintptr_t> ids(kListRoom, 0);
    // A skipped of -1 in the answer shows that the driver did not write it.
    int32_t n = 0, skipped = -1;
    Api().IndGetInstance(d, e.ptr(), second.ptr(), skip, max, &skipped, ids.data(), &n, st.ptr());
    std::ostringstream os;
    os << "n " << n << " skipped " << skipped << ":";
    // The count is checked before it is used as an index into ids; a count out of range fails the
    // test and no id is read.
    if (n < 0 || n > kListRoom) {
        ADD_FAILURE() << "IndGetInstance of " << entity << " answered n = " << n;
        return os.str();
    }
    for (int32_t i = 0; i < n; ++i) {
        // The id is owned for one turn of the loop, so it is released only after its text has been
        // taken.
        OwnedId id(reinterpret_cast<ToInstExIdDa *>(ids[i]));
        os << " " << RenderId(id.get());
    }
    return os.str();
}

std::string CountOf(EboDriver d, const char *entity) {
    Status st;
    // The status is dropped here; only the count becomes part of the state.
    return std::to_string(CountInstances(d, entity, st.ptr()));
}

}  // namespace

const std::vector<Request> &AllRequests() {
    // Built on the first call and kept until the program ends, so references to its requests stay
    // valid.
    static const std::vector<Request> all = BuildRequests();
    return all;
}

bool NeedsComment(const Request &r) {
    // Counting or listing comments needs no comment to exist, so only kinds bound to an instance
    // answer true.
    return HasInstance(r.kind) && std::string(r.entity) == "DataSetComment";
}

// Builds the full text first and then reduces it to allowed characters. The name attribute of
// EBOMatrix gives GetValues_EBOMatrix_0_name_1_1. Test names must be unique, so two requests of
// one kind must differ in more than punctuation.
std::string RequestName(const Request &r) {
    std::ostringstream os;
    os << KindName(r.kind);
    if (*r.entity != '\0') os << "_" << r.entity;
    if (HasInstance(r.kind)) os << "_" << r.position;
    if (*r.attribute != '\0') os << "_" << r.attribute;
    // The portions of one attribute differ only in these two numbers.
    if (r.kind == RequestKind::GetValues || r.kind == RequestKind::GetInstances)
        os << "_" << r.start << "_" << r.requested;
    std::string name;
    for (char c : os.str()) {
        const bool keep = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
        if (keep) {
            // An underscore is kept even after another; only other characters are folded. The key
            // of two blanks and EBOChannel 4 follows an underscore, so its blanks vanish and the
            // name is InstanceByKey_EBOChannel_4.
            name += c;
        } else if (name.empty() || name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

// Unlike RequestName this keeps the text as it is, so a failure message shows the exact key or
// parameter request.
std::ostream &operator<<(std::ostream &os, const Request &r) {
    os << KindName(r.kind);
    if (*r.entity != '\0') os << " " << r.entity;
    if (HasInstance(r.kind)) os << " at " << r.position;
    if (*r.attribute != '\0') os << " '" << r.attribute << "'";
    if (r.kind == RequestKind::GetValues)
        os << " start " << r.start << " requested " << r.requested;
    if (r.kind == RequestKind::GetInstances) os << " skip " << r.start << " max " << r.requested;
    return os;
}

std::ostream &operator<<(std::ostream &os, const Answer &a) {
    return os << "code " << a.code << " " << a.text;
}

bool IsDefinedCode(int32_t code) {
    // A code the driver newly answers must be added here, or the failure loop reports it as
    // undefined unless the run without failures gave it too.
    switch (code) {
        case EBODRIV_OK:
        case 22:
        case 28:
        case 34:
        case 61:
        case 62:
        case 65:
        case 71:
        case 81:
        case 150:
            return true;
        default:
            return false;
    }
}

RequestRunner::RequestRunner(EboDriver driver, const Request &request)
    : driver_(driver), request_(request) {
    if (!HasInstance(request.kind)) return;
    Status st;
    // The position serves as the number of instances to skip, with a maximum of one. If none comes
    // back id_ stays null, which is how Ready tells that the file lacks the instance.
    std::vector<OwnedId> ids = GetInstances(driver, request.entity, request.position, 1, st.ptr());
    if (ids.size() == 1) id_ = std::move(ids[0]);
}

bool RequestRunner::Ready() const {
    return !HasInstance(request_.kind) || id_ != nullptr;
}

// Strings, records and counters are made afresh on each call and request_ is not changed, so
// nothing carries over from one run to the next on this side and the answers can be compared.
Answer RequestRunner::Run() {
    const Request &r = request_;
    Status st;
    switch (r.kind) {
        case RequestKind::Initialize:
            Api().IndInitialize(driver_, st.ptr());
            return AnswerOf(st, "");
        case RequestKind::Refresh:
            // IndRefresh takes no status record, so its result stands in the place of the code.
            return Answer{Api().IndRefresh(driver_), ""};
        case RequestKind::LoadModel: {
            HostString model("");
            // The call takes the address of the pointer to the host string, one level more than
            // the other string arguments, hence the extra variable.
            char **hostString = model.ptr();
            Api().IndLoadModel(driver_, &hostString, 1, st.ptr());
            return AnswerOf(st, Quoted(model.get()));
        }
        case RequestKind::CountInstances: {
            HostString e(r.entity), second("");
            int32_t count = 0;
            Api().IndCountInstances(driver_, e.ptr(), second.ptr(), 0, &count, st.ptr());
            return AnswerOf(st, "count " + std::to_string(count));
        }
        case RequestKind::GetInstances: {
            std::string listed = ListInstances(driver_, r.entity, r.start, r.requested, st);
            return AnswerOf(st, listed);
        }
        case RequestKind::GetValues: {
            ValueRecord record(r.attribute, r.start, r.requested);
            // The mark must be set before the call; RenderRecord looks for it to recognise a
            // record left alone.
            record.ptr()->type = kUntouchedType;
            Api().IndGetValues(driver_, id_.get(), record.ptr(), st.ptr());
            return AnswerOf(st, RenderRecord(record.record()));
        }
        case RequestKind::CountValues: {
            HostString attribute(r.attribute);
            int32_t count = -5;  // shows a count left unwritten
            Api().IndCountValues(driver_, id_.get(), attribute.ptr(), &count, st.ptr());
            return AnswerOf(st, "count " + std::to_string(count));
        }
        case RequestKind::GetParameter: {
            HostString text(r.attribute);
            Api().IndGetParameter(driver_, text.ptr(), st.ptr());
            // The driver answers in the string that carried the request, so an unchanged request
            // text shows that nothing was written.
            return AnswerOf(st, Quoted(text.get()));
        }
        case RequestKind::PersistentKey: {
            HostString key("");
            Api().IndGetPersistentInstanceKey(driver_, id_.get(), key.ptr(), st.ptr());
            return AnswerOf(st, Quoted(key.get()));
        }
        case RequestKind::InstanceByKey: {
            HostString key(r.attribute);
            ToInstExIdDa *out = nullptr;
            Api().IndGetInstanceByPersistentInstanceKey(driver_, key.ptr(), &out, st.ptr());
            // Ownership is taken before the status is looked at, so an id given together with a
            // failing code is released too; a null one renders as null.
            OwnedId made(out);
            return AnswerOf(st, RenderId(made.get()));
        }
    }
    // Reached only by a kind outside the enumeration; the answer then keeps the code for an
    // unwritten status.
    return Answer{};
}

// The text is only meant to be compared with another probe of the same driver. It makes calls of
// its own, so it has to run while no failure is armed, as the failure loop does.
std::string ProbeState(EboDriver d) {
    std::ostringstream os;
    const char *const counted[] = {"EBOMatrix",       "EBOChannel",     "submatrix",  "localcolumn",
                                   "double_sequence", "DataSetComment", "environment"};
    for (const char *entity : counted) os << entity << " " << CountOf(d, entity) << "\n";

    // Every model load adds the 3 entity rows and 40 attribute rows once.
    Status st;
    // Two loads give 6 and 120 rows when a load adds 40 attribute rows for each entity row, but 80
    // when it adds 40 in all; the test below takes the second: 80 * 3 equals 6 * 40. With 79 rows,
    // 237 differs from 240 and a line is added. Whole loads add no line, so repeated LoadModel
    // requests leave the text unchanged.
    const int32_t entityRows = CountInstances(d, "name_map", st.ptr());
    const int32_t attributeRows = CountInstances(d, "attribute_map", st.ptr());
    if (entityRows % 3 != 0 || attributeRows * 3 != entityRows * 40)
        os << "name mappings partly added: " << entityRows << " / " << attributeRows << "\n";

    // One status record serves both listings, so the code printed after them is what it holds once
    // the second is done.
    Status listed;
    os << "channels " << ListInstances(d, "EBOChannel", 0, 0, listed) << "\n";
    os << "comments " << ListInstances(d, "DataSetComment", 0, 0, listed) << "\n";
    os << "listing code " << listed.code() << "\n";

    // The id is held until the function returns, as all three attribute reads below use it.
    std::vector<OwnedId> matrix = GetInstances(d, "EBOMatrix", 0, 1, st.ptr());
    for (const char *attribute : {"name", "description", "dataset_comments"}) {
        ValueRecord record(attribute, 1, 100);
        Status got;
        Api().IndGetValues(d, matrix.empty() ? nullptr : matrix[0].get(), record.ptr(), got.ptr());
        // The code is printed with the values, so a read that starts to fail changes the state
        // even if its record looks the same.
        os << attribute << " " << got.code() << " " << RenderRecord(record.record()) << "\n";
    }
    HostString request("<method><NiceDescriptionGet></NiceDescriptionGet></method>");
    Api().IndGetParameter(d, request.ptr(), st.ptr());
    // The reply is read back from the same host string that carried the request.
    os << "description " << request.str() << "\n";
    return os.str();
}

}  // namespace ebotest
