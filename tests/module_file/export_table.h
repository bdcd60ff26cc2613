// Reads the export table of a built module file without loading it: the
// dynamic symbols of an ELF shared object, or the export directory of a PE
// DLL (with the DLLs it imports from). Bounds-checked throughout, so a damaged
// file gives an error text instead of a crash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace module_file {

struct Export {
    std::string name;
    uint32_t ordinal = 0;  // PE only: the export's ordinal (base + index)
};

struct ExportTable {
    bool pe = false;
    std::string moduleName;                 // PE only: the DLL name in the export directory
    uint32_t functionCount = 0;             // PE only: entries of the address table, named or not
    std::vector<Export> exports;            // in the file's order (PE: sorted name table)
    std::vector<std::string> imports;       // PE only: DLLs named by the import directory
    std::vector<std::string> delayImports;  // PE only: DLLs loaded on first use
};

// Reads the module file at path into table. Answers an empty text on success,
// otherwise what went wrong.
std::string ReadExportTable(const std::string &path, ExportTable &table);

// The same for the bytes of a module file.
std::string ParseExportTable(const std::string &bytes, ExportTable &table);

}  // namespace module_file
