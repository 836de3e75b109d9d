// Writes stocks.bin, the bundle's sixteen film-stock tables, to the path given.
// The bytes depend on nothing but this program, so every build writes the same file.
//
//   kh_make_stocks <output file>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "resources/resources.h"
#include "tools/filmstock/model.h"

namespace {

constexpr size_t kTableFloats = 3 * kStockTableEntries;

// Fills the 65^3 RGB entries of table `table` (0 to 15), blue index slowest,
// red fastest: the film model of the table's negative printed on its print stock.
void fillTable(int table, float* entries) {
    const filmstock::FilmModel model(filmstock::tableNegative(table), filmstock::tablePrint(table));
    filmstock::fillTable(model, entries);
}

// IEEE-754 single floats, little-endian whatever the machine running the build.
void putLittleEndian(const float* values, size_t count, unsigned char* out) {
    for (size_t i = 0; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        for (int byte = 0; byte < 4; ++byte) out[4 * i + byte] = static_cast<unsigned char>(bits >> (8 * byte));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kh_make_stocks <output file>\n");
        return 2;
    }
    const std::filesystem::path target = argv[1];
    // Written beside the target and renamed over it, so nobody reads half a file.
    std::filesystem::path partial = target;
    partial += ".partial";

    std::vector<float> entries(kTableFloats);
    std::vector<unsigned char> bytes(kTableFloats * sizeof(float));
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        for (int table = 0; table < kStockTables && out; ++table) {
            fillTable(table, entries.data());
            putLittleEndian(entries.data(), entries.size(), bytes.data());
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        out.close();
        if (!out) {
            std::fprintf(stderr, "kh_make_stocks: cannot write %s\n", partial.string().c_str());
            return 1;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, target, error);
    if (error) {
        std::fprintf(stderr, "kh_make_stocks: cannot replace %s: %s\n", target.string().c_str(),
                     error.message().c_str());
        return 1;
    }
    return 0;
}
