// The bundle's Resources folder and the film-stock block loaded from it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Sixteen 65 x 65 x 65 tables of float RGB, blue index slowest, red fastest.
constexpr int kStockTables = 16;
constexpr int kStockGrid = 65;
constexpr size_t kStockTableEntries = 65 * 65 * 65;
constexpr size_t kStockFloats = kStockTables * kStockTableEntries * 3;  // 13,182,000
constexpr size_t kStockBytes = kStockFloats * sizeof(float);            // 52,728,000
// The magnitude no entry of a sound block reaches: the tables hold colours, and
// the shipped ones stay within -0.3 and 1.5.
constexpr float kStockValueLimit = 16.0f;

// Absolute UTF-8 path of the bundle's Contents/Resources folder, found from the
// file of the loaded module that holds this code. Throws std::runtime_error.
std::string resourcePath();

// The film-stock block, read from Resources/stocks.bin on the first call of the
// process; concurrent first callers wait. A failed load leaves nothing behind
// and the next call tries again. Throws std::runtime_error: "KestrelHue stock
// data missing" for a file that cannot be read whole, "KestrelHue stock data
// damaged" for one holding a value that is not a number or beyond
// kStockValueLimit.
const std::vector<float>& stockData();
