/*
 * Reads an ELF file's bytes and walks them from the file header to the section headers, then to
 * the first dynamic symbol table and the string table its sh_link names. Each structure is copied
 * out through readAt, which refuses to go past the end, so a truncated file yields an error or
 * fewer names.
 */
#include "exportednames.h"

#include "testfiles.h"

#include <elf.h>

#include <cstring>

namespace {

template <class T>
bool readAt(const std::string &bytes, size_t offset, T *value)
{
    // Compares by subtraction, since offset + sizeof(T) could wrap round for a huge offset.
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        return false;
    std::memcpy(value, bytes.data() + offset, sizeof(T));
    return true;
}

bool sectionAt(const std::string &bytes, const Elf64_Ehdr &header, size_t index, Elf64_Shdr *section)
{
    return index < header.e_shnum && readAt(bytes, header.e_shoff + index * sizeof(Elf64_Shdr), section);
}

}  // namespace

std::set<std::string> exportedNames(const std::string &library, std::string *error)
{
    const std::string bytes = readFile(library);
    Elf64_Ehdr header;
    if (!readAt(bytes, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64) {
        *error = library + ": not a 64-bit ELF file";
        return {};
    }
    for (size_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr symbols;
        Elf64_Shdr strings;
        if (!sectionAt(bytes, header, i, &symbols) || symbols.sh_type != SHT_DYNSYM)
            continue;
        if (!sectionAt(bytes, header, symbols.sh_link, &strings) || strings.sh_offset > bytes.size()) {
            *error = library + ": the dynamic symbols have no names";
            return {};
        }
        std::set<std::string> names;
        for (size_t offset = symbols.sh_offset; offset + sizeof(Elf64_Sym) <= symbols.sh_offset + symbols.sh_size;
             offset += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            if (!readAt(bytes, offset, &symbol))
                break;
            const int binding = ELF64_ST_BIND(symbol.st_info);
            // Undefined symbols are the library's imports, and local ones are not offered to other
            // modules.
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK))
                continue;
            const size_t at = strings.sh_offset + symbol.st_name;
            if (at >= bytes.size())
                continue;
            // Copies up to the NUL; the string's own terminator ends a name cut off by the end of
            // the file. The set keeps one copy of a name that recurs.
            names.insert(std::string(bytes.c_str() + at));
        }
        return names;
    }
    *error = library + ": no dynamic symbol table";
    return {};
}
