// The header-file reader's answers from its header: global properties,
// data-set comments and the per-channel properties. Only
// CheckChannelDatFile looks at the file system.
#include <array>
#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <string>
#include <tuple>

#include "files/header_reader.h"
#include "files/text_helpers.h"
#include "platform/ascii.h"
#include "platform/message_box.h"

namespace EboFile {

namespace {

// The same text serves the three numbered attribute operations.
void ShowInvalidNumber(int number) {
    // The fixed text takes 48 characters and a 32-bit number at most 11, so with the closing zero
    // 60 of the 64 bytes are used.
    char text[64];
    std::snprintf(text, sizeof text, "TOEBOMatrix::GetRegVar invalid value for Number %ld",
                  static_cast<long>(number));
    platform::ShowMessageBox("EboDriv", text);
}

// Whether number names one of a channel's count numbered attribute values;
// a number outside them is shown to the user.
bool ValidNumber(int number, size_t count) {
    // The sign is tested before the cast, which would turn -1 into a huge unsigned number.
    if (number >= 0 && static_cast<size_t>(number) < count) return true;
    ShowInvalidNumber(number);
    return false;
}

// A template because the header keeps its lists in different types; a list needs size() and an
// index operator whose result can be assigned to a string. A wrong index clears text, so the
// caller does not go on with an old value.
template <class List>
bool GetListEntry(const List &list, int i, std::string &text) {
    if (i < 0 || static_cast<size_t>(i) >= list.size()) {
        text.clear();
        return false;
    }
    text = list[static_cast<size_t>(i)];
    return true;
}

}  // namespace

// ch counts the stored channels, not the sections of the header: StoreChannel drops those whose
// values are text. If the second of three sections is such a one, ch 1 is the third section. The
// pointer leads into header_.channels, so it must not be kept across LoadFile, which replaces the
// header.
ChannelHeader *TOEBOMatrix::Channel(int ch) {
    if (ch < 0 || static_cast<size_t>(ch) >= header_.channels.size()) return nullptr;
    return &header_.channels[ch];
}

// ---- global properties -----------------------------------------------------

bool TOEBOMatrix::GetDataSetComment(int i, std::string &text) {
    return GetListEntry(header_.comments, i, text);
}

// Names come from key 106 and comments from key 102, each appended to its own list. With three
// comments and two names, index 2 has a comment but no name here.
bool TOEBOMatrix::GetDataSetCommentName(int i, std::string &text) {
    return GetListEntry(header_.commentNames, i, text);
}

int TOEBOMatrix::GetDataSetCommentCount() {
    return static_cast<int>(header_.comments.size());
}

// number is the header key less 100, so key 103 is found at 3. The global section starts with 20
// entries of two blanks; 0 and 2 keep them, since key 102 goes to the comments instead.
bool TOEBOMatrix::GetGlobalText(int number, std::string &text) {
    return GetListEntry(header_.globalTexts, number, text);
}

std::string TOEBOMatrix::GetOriginKeyword() {
    return header_.originKeyword;
}
std::string TOEBOMatrix::GetRevisionNumber() {
    return header_.revisionNumber;
}
std::string TOEBOMatrix::GetTimeFormat() {
    return header_.timeFormat;
}
double TOEBOMatrix::GetNoValue() {
    return header_.noValue;
}
// The argument is ignored: the answer is the file-wide value of key 111, even where a channel has
// its own from key 254.
double TOEBOMatrix::GetMarkedNoValue(int) {
    return header_.noValue;
}
std::string TOEBOMatrix::GetByteOrder() {
    return header_.byteOrder;
}
std::string TOEBOMatrix::GetFontName() {
    return header_.fontName;
}
int TOEBOMatrix::GetFontSize() {
    return header_.fontSize;
}
std::string TOEBOMatrix::GetPropFontName() {
    return header_.propFontName;
}
int TOEBOMatrix::GetPropFontSize() {
    return header_.propFontSize;
}

// Counted from 1: number 1 is the text of key 130, number 4 that of key 133. The reference is not
// written to.
std::string TOEBOMatrix::GetAddText(int &number) {
    if (number < 1 || number > static_cast<int>(header_.addTexts.size())) return std::string();
    return header_.addTexts[number - 1];
}

int TOEBOMatrix::GetChannelReservedValue(int) {
    return -1;
}
int TOEBOMatrix::GetChannelCount() {
    return static_cast<int>(header_.channels.size());
}
bool TOEBOMatrix::GetChannelReservedFlag(int) {
    return true;
}
// Raised as each key 220 is read, before it is known whether the section will be kept, so a
// dropped text channel can have set it.
int TOEBOMatrix::GetMaxValueCount() {
    return header_.maxValueCount;
}

// ---- per-channel properties ------------------------------------------------

std::string TOEBOMatrix::GetChannelName(int ch) {
    ChannelHeader *c = Channel(ch);
    // Text gives a view into the text pool, whose bytes move when it grows. The copy keeps the
    // answer valid after a later setter call.
    return c ? std::string(header_.Text(c->name)) : std::string();
}

std::string TOEBOMatrix::GetChannelComment(int ch) {
    ChannelHeader *c = Channel(ch);
    return c ? std::string(header_.Text(c->comment)) : std::string();
}

std::string TOEBOMatrix::GetUnitName(int ch) {
    ChannelHeader *c = Channel(ch);
    return c ? std::string(header_.Text(c->unit)) : std::string();
}

std::string TOEBOMatrix::GetChannelType(int ch) {
    ChannelHeader *c = Channel(ch);
    return c ? std::string(header_.Text(c->channelType)) : std::string();
}

bool TOEBOMatrix::IsChannelImplicit(int ch) {
    ChannelHeader *c = Channel(ch);
    return c != nullptr && c->isImplicit;
}

std::string TOEBOMatrix::GetChannelDataType(int ch) {
    ChannelHeader *c = Channel(ch);
    return c ? std::string(header_.Text(c->dataTypeName)) : std::string();
}

double TOEBOMatrix::GetChannelNoValue(int ch) {
    ChannelHeader *c = Channel(ch);
    // A channel without key 254 was created with the file's no-value. The 0.0 for an unknown
    // channel cannot be told from a real no-value of 0.
    return c ? c->noValue : 0.0;
}

int TOEBOMatrix::GetChannelDisplayType(int ch) {
    ChannelHeader *c = Channel(ch);
    return c ? c->displayType : 0;
}

bool TOEBOMatrix::CheckChannelDatFile(int ch) {
    ChannelHeader *c = Channel(ch);
    if (c == nullptr) return false;
    // An implicit channel is described by its start, increment and count, so it needs no data
    // file.
    if (c->isImplicit) return true;
    // Repeated value requests for a missing file cost no file-system query.
    return DataFilePresent(*c, header_.DataFileOf(*c));
}

// Only a miss is remembered; a file that was found is looked up again on the next call. The flag
// is also set while parsing when key 211 names no file. Nothing here clears it, so a file that
// turns up later is noticed once LoadFile has brought new records.
bool TOEBOMatrix::DataFilePresent(ChannelHeader &c, const std::string &path) {
    if (c.dataFileMissing) return false;
    if (FileExists(path)) return true;
    c.dataFileMissing = true;
    return false;
}

std::string TOEBOMatrix::GetChannelDatFile(int ch) {
    ChannelHeader *c = Channel(ch);
    return c ? header_.DataFileOf(*c) : std::string();
}

double TOEBOMatrix::GetRegVar(int ch, int number) {
    ChannelHeader *c = Channel(ch);
    // The channel is tested first, so an unknown one answers 0.0 without a message box. The limit
    // is the array's declared length and follows it when that changes.
    if (c == nullptr || !ValidNumber(number, std::tuple_size_v<decltype(ChannelExtras::regVars)>))
        return 0.0;
    // A channel without the keys has the file's no-value in each.
    const ChannelExtras *extras = header_.ExtrasOf(*c);
    return extras ? extras->regVars[static_cast<size_t>(number)] : header_.noValue;
}

int TOEBOMatrix::GetValueCount(int ch) {
    ChannelHeader *c = Channel(ch);
    return c ? c->valueCount : 0;
}

// The count is ignored and the stored one stays; the answer tells only whether the channel exists.
bool TOEBOMatrix::SetValueCount(int ch, int) {
    return Channel(ch) != nullptr;
}

int TOEBOMatrix::GetFileChnAttrInt(int ch, int number) {
    ChannelHeader *c = Channel(ch);
    if (c == nullptr || !ValidNumber(number, std::tuple_size_v<decltype(ChannelExtras::attrInts)>))
        return 0;
    const ChannelExtras *extras = header_.ExtrasOf(*c);
    return extras ? extras->attrInts[static_cast<size_t>(number)] : 0;
}

std::string TOEBOMatrix::GetFileChnAttrTxt(int ch, int number) {
    ChannelHeader *c = Channel(ch);
    if (c == nullptr ||
        !ValidNumber(number, std::tuple_size_v<decltype(ChannelExtras::attrTexts)>))
        return std::string();
    const ChannelExtras *extras = header_.ExtrasOf(*c);
    return extras ? std::string(header_.Text(extras->attrTexts[static_cast<size_t>(number)]))
                  : std::string();
}

std::string TOEBOMatrix::GetFileChnMomoKey(int ch) {
    ChannelHeader *c = Channel(ch);
    return c ? std::string(header_.Text(c->monotony)) : std::string();
}

std::string TOEBOMatrix::GetFileChnSeperatorSymbol(int ch) {
    ChannelHeader *c = Channel(ch);
    // The extras record exists only for channels that had one of its keys, so both the channel and
    // the record can be null. The symbol was stored untrimmed, which lets a blank serve as
    // separator.
    const ChannelExtras *extras = c ? header_.ExtrasOf(*c) : nullptr;
    return extras ? std::string(header_.Text(extras->separator)) : std::string();
}

int TOEBOMatrix::GetFileChnBitmask(int ch) {
    ChannelHeader *c = Channel(ch);
    return c ? c->bitMask : 0;
}

std::string TOEBOMatrix::GetFileChnStorageMode(int ch) {
    ChannelHeader *c = Channel(ch);
    return c ? std::string(header_.Text(c->storageMode)) : std::string();
}

std::string TOEBOMatrix::GetFileChnExponentSymbol(int ch) {
    ChannelHeader *c = Channel(ch);
    const ChannelExtras *extras = c ? header_.ExtrasOf(*c) : nullptr;
    return extras ? std::string(header_.Text(extras->exponentSymbol)) : std::string();
}

std::string TOEBOMatrix::GetFileChnDecimalSymbol(int ch) {
    ChannelHeader *c = Channel(ch);
    const ChannelExtras *extras = c ? header_.ExtrasOf(*c) : nullptr;
    return extras ? std::string(header_.Text(extras->decimalSymbol)) : std::string();
}

std::string TOEBOMatrix::GetFileChnKeywordForNoValues(int ch) {
    ChannelHeader *c = Channel(ch);
    // An unknown channel answers the same keyword as a channel without key 252.
    return c ? std::string(header_.Text(c->noValuesKeyword)) : std::string(kNotCalculated);
}

int TOEBOMatrix::GetFileChnPointer1stValue(int ch) {
    ChannelHeader *c = Channel(ch);
    // Counted from 0: a 1 under key 221 is stored as 0.
    return c ? c->firstValueIndex : 0;
}

int TOEBOMatrix::GetFileChnOffsetForBlock(int ch) {
    ChannelHeader *c = Channel(ch);
    // Already multiplied by the value width in force when key 222 was read: 3 at a width of 8
    // gives 24. A later SetChannelDataType does not rescale it.
    return c ? c->blockOffset : 0;
}

int TOEBOMatrix::GetFileChnLocalAsciiPointer(int ch) {
    ChannelHeader *c = Channel(ch);
    const ChannelExtras *extras = c ? header_.ExtrasOf(*c) : nullptr;
    return extras ? extras->localAsciiPointer : 0;
}

// ---- setters (memory only; nothing is written back) ------------------------
// A new text is added to the header's text pool (other channels may share
// the old one); the pool is given back when the header is read anew.

bool TOEBOMatrix::SetChannelName(int ch, const std::string &text) {
    ChannelHeader *c = Channel(ch);
    if (c == nullptr) return false;
    c->name = header_.texts.Add(text);
    return true;
}

bool TOEBOMatrix::SetChannelComment(int ch, const std::string &text) {
    ChannelHeader *c = Channel(ch);
    if (c == nullptr) return false;
    c->comment = header_.texts.Add(text);
    return true;
}

bool TOEBOMatrix::SetUnitName(int ch, const std::string &text) {
    ChannelHeader *c = Channel(ch);
    if (c == nullptr) return false;
    // Share appends a new entry and returns its number, so channels still holding the old number
    // keep their unit.
    c->unit = header_.Share(text);
    return true;
}

bool TOEBOMatrix::SetChannelType(int ch, const std::string &text) {
    ChannelHeader *c = Channel(ch);
    if (c == nullptr) return false;
    // isImplicit stays as fixed when the channel was stored.
    c->channelType = header_.Share(text);
    return true;
}

bool TOEBOMatrix::SetChannelDataType(int ch, const std::string &text) {
    ChannelHeader *c = Channel(ch);
    if (c == nullptr) return false;
    c->dataTypeName = header_.Share(text);
    // The name above is kept as given even when the table does not know it; code and width then
    // stay as they were. The table is searched in upper case, as it is when the header is parsed.
    if (const DataTypeEntry *type = FindDataType(platform::ToUpperAscii(text))) {
        c->dataTypeCode = static_cast<uint8_t>(type->format);
        c->valueWidth = static_cast<uint8_t>(type->width);
    }
    return true;
}

}  // namespace EboFile
