/*
 * Checks the built VST3 shared library on x86-64 Linux: it exports only the three VST3 entry
 * points, none with unique binding, and it leaves the process entirely after dlclose. Exports are
 * found by parsing the ELF dynamic symbol table from the file's bytes, and unloading is confirmed
 * by looking for the library's path in /proc/self/maps.
 */
#include "E2eSupport.h"

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace
{

juce::File bundleLibrary()
{
    return morvikBundle().getChildFile("Contents/x86_64-linux/Morvik.so");
}

std::vector<char> readAll(const juce::File& file)
{
    std::ifstream in(file.getFullPathName().toStdString(), std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened gives an empty vector, which the
    // caller's size check rejects.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct DynamicSymbol
{
    std::string name;
    unsigned char binding = 0;
};

// The symbols the library defines in its dynamic symbol table, read straight from the
// ELF file as the dynamic loader sees them.
std::vector<DynamicSymbol> definedDynamicSymbols(const std::vector<char>& image)
{
    std::vector<DynamicSymbol> found;
    if (image.size() < sizeof(Elf64_Ehdr))
        return found;
    Elf64_Ehdr header;
    // memcpy copies the header and each entry out of the byte vector, so no misaligned struct
    // pointer is formed.
    std::memcpy(&header, image.data(), sizeof header);
    const auto sectionAt = [&](std::size_t index)
    {
        Elf64_Shdr section;
        std::memcpy(&section, image.data() + header.e_shoff + index * header.e_shentsize,
                    sizeof section);
        return section;
    };
    for (std::size_t i = 0; i < header.e_shnum; ++i)
    {
        const auto symbols = sectionAt(i);
        if (symbols.sh_type != SHT_DYNSYM)
            continue;
        // The sh_link of a dynamic symbol section is the index of the string table holding its
        // names.
        const auto strings = sectionAt(symbols.sh_link);
        for (std::size_t at = 0; at + sizeof(Elf64_Sym) <= symbols.sh_size; at += sizeof(Elf64_Sym))
        {
            Elf64_Sym symbol;
            std::memcpy(&symbol, image.data() + symbols.sh_offset + at, sizeof symbol);
            // Undefined symbols are imports rather than exports, and name offset 0 is the empty
            // string, so unnamed entries such as the leading null symbol are skipped.
            if (symbol.st_shndx == SHN_UNDEF || symbol.st_name == 0)
                continue;
            // The name is the NUL-terminated string at the symbol's offset into the linked string
            // table.
            found.push_back({image.data() + strings.sh_offset + symbol.st_name,
                             static_cast<unsigned char>(ELF64_ST_BIND(symbol.st_info))});
        }
    }
    return found;
}

bool mappedInThisProcess(const std::string& path)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    // A match anywhere in a mapping line counts, so the path must be unique to this test.
    while (std::getline(maps, line))
        if (line.find(path) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(BundleExports, OnlyTheVst3EntryPoints)
{
    const auto image = readAll(bundleLibrary());
    ASSERT_GT(image.size(), sizeof(Elf64_Ehdr));
    std::set<std::string> names;
    for (const auto& symbol : definedDynamicSymbols(image))
    {
        names.insert(symbol.name);
        // A unique-binding symbol would pin the library in the host after unloading.
        EXPECT_NE(symbol.binding, STB_GNU_UNIQUE) << symbol.name;
    }
    EXPECT_EQ(names, (std::set<std::string>{"GetPluginFactory", "ModuleEntry", "ModuleExit"}));
}

TEST(BundleExports, TheLibraryReallyUnloads)
{
    // A copy of its own, so no earlier load in this process keeps it mapped.
    const auto copy = juce::File::createTempFile(".so");
    ASSERT_TRUE(bundleLibrary().copyFileTo(copy));
    const auto path = copy.getFullPathName().toStdString();

    // Two rounds show that the library loads again after it has really unloaded.
    for (int round = 0; round < 2; ++round)
    {
        // RTLD_LOCAL keeps its symbols from resolving references in libraries loaded later.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        EXPECT_NE(dlsym(handle, "GetPluginFactory"), nullptr);
        EXPECT_TRUE(mappedInThisProcess(path));
        ASSERT_EQ(dlclose(handle), 0);
        EXPECT_FALSE(mappedInThisProcess(path)) << "still mapped after dlclose, round " << round;
    }
    copy.deleteFile();
}
