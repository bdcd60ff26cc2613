/*
 * Turns the bytes of an ELF or PE file into a list of exported names. ReadExportTable loads the
 * file into memory and passes it to ParseExportTable, which resets the caller's table, picks a
 * parser by the leading bytes and returns a thrown std::runtime_error as text. Both parsers read
 * through one Image, whose range checks throw, so a bad offset unwinds straight to that handler.
 * Entries stored before the error stay in the table, so its contents count only when the returned
 * text is empty.
 */
#include "export_table.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace module_file {
namespace {

// Little-endian fields at checked offsets of a byte image.
class Image {
public:
    explicit Image(const std::string &bytes) : bytes_(bytes) {}

    // Compares with the bytes left instead of adding offset and size, since that sum could wrap
    // for 64-bit fields. With 100 bytes, offset 96 and size 8, only 4 are left and the answer is
    // false. The first test keeps the subtraction from going below zero.
    bool Has(uint64_t offset, uint64_t size) const {
        return offset <= bytes_.size() && size <= bytes_.size() - offset;
    }
    uint64_t Read(uint64_t offset, unsigned width) const {
        if (!Has(offset, width)) throw std::runtime_error("field beyond the end of the file");
        uint64_t value = 0;
        // Byte i lands at bit 8 * i, so 34 12 reads as 0x1234. The cast to unsigned char stops a
        // byte of 0x80 or more from sign-extending over the higher bits.
        for (unsigned i = 0; i < width; ++i)
            value |= uint64_t(static_cast<unsigned char>(bytes_[offset + i])) << (8 * i);
        return value;
    }
    uint32_t U16(uint64_t offset) const { return static_cast<uint32_t>(Read(offset, 2)); }
    uint32_t U32(uint64_t offset) const { return static_cast<uint32_t>(Read(offset, 4)); }
    uint64_t U64(uint64_t offset) const { return Read(offset, 8); }
    // NUL-terminated text starting at offset.
    std::string Text(uint64_t offset) const {
        if (offset >= bytes_.size()) throw std::runtime_error("text beyond the end of the file");
        size_t end = bytes_.find('\0', offset);
        if (end == std::string::npos) throw std::runtime_error("unterminated text");
        return bytes_.substr(offset, end - offset);
    }

private:
    // A reference, not a copy: the string must outlive the Image.
    const std::string &bytes_;
};

// ---- ELF: defined global and weak symbols of .dynsym --------------------

void ParseElf(const Image &image, ExportTable &table) {
    const bool is64 = image.Read(4, 1) == 2;
    if (image.Read(4, 1) != 1 && !is64) throw std::runtime_error("unknown ELF class");
    if (image.Read(5, 1) != 1) throw std::runtime_error("not a little-endian ELF file");
    const uint64_t shoff = is64 ? image.U64(0x28) : image.U32(0x20);
    const uint32_t shentsize = image.U16(is64 ? 0x3A : 0x2E);
    const uint32_t shnum = image.U16(is64 ? 0x3C : 0x30);
    struct Section {
        uint32_t type, link;
        uint64_t offset, size, entsize;
    };
    // Reads one section header, e.g. index 3 with shoff 0x1000 and shentsize 64 at 0x10C0. The
    // 32-bit and 64-bit layouts place the same fields at different offsets.
    auto section = [&](uint32_t index) {
        uint64_t at = shoff + uint64_t(index) * shentsize;
        Section s;
        s.type = image.U32(at + 4);
        s.offset = is64 ? image.U64(at + 0x18) : image.U32(at + 0x10);
        s.size = is64 ? image.U64(at + 0x20) : image.U32(at + 0x14);
        s.link = image.U32(is64 ? at + 0x28 : at + 0x18);
        s.entsize = is64 ? image.U64(at + 0x38) : image.U32(at + 0x24);
        return s;
    };
    const uint32_t kDynSym = 11;
    for (uint32_t i = 0; i < shnum; ++i) {
        Section dynsym = section(i);
        if (dynsym.type != kDynSym) continue;
        if (dynsym.link >= shnum) throw std::runtime_error("bad string table link");
        Section strtab = section(dynsym.link);
        // A recorded entry size of 0 would keep the loop below from advancing, so the standard
        // size for the class takes its place.
        const uint64_t entsize = dynsym.entsize ? dynsym.entsize : (is64 ? 24 : 16);
        // Once this holds, offset + size is at most the file's length, so the loop's end bound
        // cannot wrap.
        if (!image.Has(dynsym.offset, dynsym.size)) throw std::runtime_error("truncated .dynsym");
        // Starts at entry 1 because entry 0 of an ELF symbol table is reserved. With size 72 and
        // entsize 24 it visits offsets 24 and 48; an incomplete last entry is left out.
        for (uint64_t at = dynsym.offset + entsize; at + entsize <= dynsym.offset + dynsym.size;
             at += entsize) {
            uint32_t name = image.U32(at);
            uint32_t info = static_cast<uint32_t>(image.Read(at + (is64 ? 4 : 12), 1));
            uint32_t shndx = image.U16(at + (is64 ? 6 : 14));
            // The upper four bits hold the binding, the lower four the symbol type: 0x12 is a
            // global function.
            uint32_t binding = info >> 4;
            const uint32_t kUndefined = 0, kGlobal = 1, kWeak = 2;
            // Undefined symbols are what the file needs from elsewhere, and local ones are not
            // visible outside it.
            if (shndx == kUndefined || (binding != kGlobal && binding != kWeak)) continue;
            if (name >= strtab.size) throw std::runtime_error("symbol name outside its table");
            table.exports.push_back({image.Text(strtab.offset + name), 0});
        }
        return;
    }
    throw std::runtime_error("no .dynsym section");
}

// ---- PE: the export directory --------------------------------------------

void ParsePe(const Image &image, ExportTable &table) {
    table.pe = true;
    const uint32_t pe = image.U32(0x3C);
    if (image.U32(pe) != 0x00004550) throw std::runtime_error("no PE signature");
    const uint64_t coff = pe + 4;
    const uint32_t sectionCount = image.U16(coff + 2);
    const uint32_t optionalSize = image.U16(coff + 16);
    const uint64_t optional = coff + 20;
    const uint32_t magic = image.U16(optional);
    if (magic != 0x10B && magic != 0x20B) throw std::runtime_error("unknown optional header");
    // The directories start later in the 64-bit header (magic 0x20B), whose address and size
    // fields are wider. Their count is the four bytes just before them in both layouts.
    const uint64_t directories = optional + (magic == 0x10B ? 96 : 112);
    const uint32_t directoryCount = image.U32(directories - 4);
    if (directoryCount < 1) throw std::runtime_error("no data directories");
    const uint32_t exportRva = image.U32(directories);
    if (exportRva == 0) throw std::runtime_error("no export directory");
    const uint64_t sections = optional + optionalSize;
    // An index past the recorded count yields 0, which callers treat as an absent directory.
    auto directoryRva = [&](uint32_t index) -> uint32_t {
        return index < directoryCount ? image.U32(directories + 8ull * index) : 0;
    };

    // Maps an address in the loaded image to a file offset through the section holding it. With
    // virtualAddress 0x1000 and rawOffset 0x400, rva 0x1234 becomes 0x634.
    auto fileOffset = [&](uint32_t rva) -> uint64_t {
        for (uint32_t i = 0; i < sectionCount; ++i) {
            uint64_t s = sections + uint64_t(i) * 40;
            uint32_t virtualSize = image.U32(s + 8);
            uint32_t virtualAddress = image.U32(s + 12);
            uint32_t rawSize = image.U32(s + 16);
            uint32_t rawOffset = image.U32(s + 20);
            uint32_t extent = virtualSize > rawSize ? virtualSize : rawSize;
            // Comparing the difference avoids virtualAddress + extent, which could overflow 32
            // bits.
            if (rva >= virtualAddress && rva - virtualAddress < extent)
                return uint64_t(rawOffset) + (rva - virtualAddress);
        }
        throw std::runtime_error("address outside every section");
    };

    const uint64_t dir = fileOffset(exportRva);
    table.moduleName = image.Text(fileOffset(image.U32(dir + 12)));
    const uint32_t base = image.U32(dir + 16);
    table.functionCount = image.U32(dir + 20);
    const uint32_t nameCount = image.U32(dir + 24);
    const uint64_t names = fileOffset(image.U32(dir + 32));
    const uint64_t ordinals = fileOffset(image.U32(dir + 36));
    for (uint32_t i = 0; i < nameCount; ++i) {
        std::string name = image.Text(fileOffset(image.U32(names + 4ull * i)));
        // The name and ordinal tables run in parallel. The ordinal table stores an index into the
        // address table, so base 1 and index 4 give ordinal 5.
        uint32_t index = image.U16(ordinals + 2ull * i);
        table.exports.push_back({name, base + index});
    }

    // Import and delay-import descriptors (20 and 32 bytes, the DLL name's
    // address at 12 and 4), each list ended by a descriptor without a name.
    const uint32_t kImport = 1, kDelayImport = 13;
    if (uint32_t rva = directoryRva(kImport)) {
        // No count bounds this list; if its end marker is missing, the walk ends in a read error
        // at the end of the file at the latest.
        for (uint64_t at = fileOffset(rva);; at += 20) {
            uint32_t name = image.U32(at + 12);
            if (name == 0) break;
            table.imports.push_back(image.Text(fileOffset(name)));
        }
    }
    if (uint32_t rva = directoryRva(kDelayImport)) {
        for (uint64_t at = fileOffset(rva);; at += 32) {
            uint32_t name = image.U32(at + 4);
            if (name == 0) break;
            table.delayImports.push_back(image.Text(fileOffset(name)));
        }
    }
}

}  // namespace

std::string ParseExportTable(const std::string &bytes, ExportTable &table) {
    table = ExportTable{};
    Image image(bytes);
    try {
        // The literal is split because a hex escape takes every hex digit that follows, and E is
        // one. Input shorter than the magic, even empty, simply compares unequal.
        if (bytes.compare(0, 4,
                          "\x7f"
                          "ELF") == 0) {
            ParseElf(image, table);
        } else if (bytes.compare(0, 2, "MZ") == 0) {
            ParsePe(image, table);
        } else {
            return "neither an ELF nor a PE file";
        }
    } catch (const std::runtime_error &error) {
        return error.what();
    }
    return std::string();
}

std::string ReadExportTable(const std::string &path, ExportTable &table) {
    // Binary mode keeps Windows from translating line ends and so shifting offsets.
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot open " + path;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return ParseExportTable(bytes.str(), table);
}

}  // namespace module_file
