// The one-time load behind stockData(). The folder that holds stocks.bin is
// supplied by the owner, so the load can be exercised on a folder of its own.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Reads the first kStockBytes of <folder>/stocks.bin (folder in UTF-8) in one
// read into a new block. Bytes after them are not read. Throws
// std::runtime_error("KestrelHue stock data missing") when the file cannot be
// opened, is shorter or fails to read, and "KestrelHue stock data damaged" when
// a value is not a number or beyond kStockValueLimit.
std::unique_ptr<std::vector<float>> readStockFile(const std::string& folder);

// A block loaded on first use. Concurrent first callers wait for the one load;
// a failed load keeps nothing, so the next call tries again from the start.
class StockBlock {
public:
    // `folder` is asked once per load attempt and may throw.
    explicit StockBlock(std::function<std::string()> folder) : folder_(std::move(folder)) {}
    StockBlock(const StockBlock&) = delete;
    StockBlock& operator=(const StockBlock&) = delete;

    const std::vector<float>& get();

private:
    std::function<std::string()> folder_;
    std::mutex loading_;
    std::unique_ptr<std::vector<float>> block_;        // set once, under loading_
    std::atomic<const std::vector<float>*> ready_{};  // published after block_ is complete
};
