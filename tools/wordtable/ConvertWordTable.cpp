// wordtable-convert PACKAGE_JSON SHA256 OUTPUT: writes the engine's word table built from the
// word vector package. The output appears only once it is complete, so a failed run never
// leaves a table that a later build would take for good.
#include "tools/wordtable/WordTableRecipe.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: wordtable-convert PACKAGE_JSON SHA256 OUTPUT\n";
        return 2;
    }
    try {
        const std::vector<std::uint8_t> table =
            kestrova::wordtable::buildWordTableFromFile(argv[1], argv[2], {});
        const std::filesystem::path output = argv[3];
        std::filesystem::path partial = output;
        partial += ".partial";
        {
            std::ofstream file(partial, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(table.data()), std::streamsize(table.size()));
            file.close();
            if (!file) {
                throw std::runtime_error("Cannot write " + partial.string() + ".");
            }
        }
        std::filesystem::rename(partial, output);
    } catch (const std::exception& e) {
        std::cerr << "wordtable-convert: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
