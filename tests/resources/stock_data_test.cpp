#include "resources/resources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "resources/stock_block.h"

namespace fs = std::filesystem;

namespace {

// Float i of the test block: i / 2^20, exact, unique and within the sound range.
float entry(size_t i) { return std::ldexp(static_cast<float>(i), -20); }

// A scratch folder whose name needs both UTF-8 conversions to survive.
class StockFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = u8"kestrelhue stöcks 色 " + std::to_string(std::random_device{}());
        folder_ = fs::temp_directory_path() / fs::u8path(name);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string folder() const { return folder_.u8string(); }

    // Writes stocks.bin of `bytes` bytes: float i holds entry(i), any tail is 0xEE;
    // `damage` replaces one float.
    void writeStocks(size_t bytes, size_t damagedAt = SIZE_MAX, float damage = 0.0f) const {
        std::vector<unsigned char> data(bytes, 0xEE);
        const size_t floats = std::min(bytes, kStockBytes) / sizeof(float);
        for (size_t i = 0; i < floats; ++i) {
            const float v = i == damagedAt ? damage : entry(i);
            std::memcpy(&data[i * sizeof(float)], &v, sizeof v);
        }
        std::ofstream(folder_ / "stocks.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }

    fs::path folder_;
};

std::string loadError(StockBlock& block) {
    try {
        block.get();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(loaded)";
}

TEST_F(StockFolder, FileOneByteShortIsMissingData) {
    writeStocks(kStockBytes - 1);
    StockBlock block([this] { return folder(); });
    EXPECT_EQ(loadError(block), "KestrelHue stock data missing");
}

// A file of the right size full of what no colour table holds would turn every
// pixel graded through it into NaN or a huge value.
TEST_F(StockFolder, ValuesNoTableHoldsAreDamagedData) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1.0e20f, -kStockValueLimit * 1.01f}) {
        writeStocks(kStockBytes, kStockFloats - 1, bad);
        StockBlock block([this] { return folder(); });
        EXPECT_EQ(loadError(block), "KestrelHue stock data damaged") << bad;
    }
    writeStocks(kStockBytes, 7, -kStockValueLimit);
    StockBlock block([this] { return folder(); });
    EXPECT_EQ(block.get()[7], -kStockValueLimit) << "the limit itself is sound";
}

TEST_F(StockFolder, LongerFileLoadsItsFirstBlockAndIgnoresTheTail) {
    writeStocks(kStockBytes + 4);
    StockBlock block([this] { return folder(); });
    const std::vector<float>& data = block.get();
    ASSERT_EQ(data.size(), kStockFloats);
    ASSERT_EQ(data.size() * sizeof(float), size_t{52728000});
    EXPECT_EQ(data.front(), 0.0f);
    EXPECT_EQ(data[kStockFloats / 2], entry(kStockFloats / 2));
    EXPECT_EQ(data.back(), entry(kStockFloats - 1));
}

TEST_F(StockFolder, FailedLoadsKeepNothingAndTheNextCallRetries) {
    int attempts = 0;
    StockBlock block([&] {
        // The first attempt fails before any file is read, as a lost module path would.
        if (++attempts == 1) throw std::runtime_error("KestrelHue module path unavailable");
        return folder();
    });
    EXPECT_EQ(loadError(block), "KestrelHue module path unavailable");
    EXPECT_EQ(loadError(block), "KestrelHue stock data missing");
    writeStocks(kStockBytes);
    const std::vector<float>* loaded = &block.get();
    EXPECT_EQ(loaded->back(), entry(kStockFloats - 1));
    EXPECT_EQ(attempts, 3);
    // Once loaded, later calls neither look for the folder nor read again.
    fs::remove(folder_ / "stocks.bin");
    EXPECT_EQ(&block.get(), loaded);
    EXPECT_EQ(attempts, 3);
}

TEST_F(StockFolder, ConcurrentFirstCallersWaitForOneLoad) {
    writeStocks(kStockBytes);
    std::atomic<int> reads{0};
    StockBlock block([&] {
        ++reads;
        // Hold the load open so that every thread arrives while it runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return folder();
    });
    constexpr int kThreads = 8;
    std::vector<const std::vector<float>*> seen(kThreads, nullptr);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            seen[t] = &block.get();
        });
    go = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(reads.load(), 1);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(seen[t], seen[0]) << t;
    }
    EXPECT_EQ(seen[0]->back(), entry(kStockFloats - 1));
}

#ifdef __linux__
TEST(ResourcePath, IsResourcesBesideTheFolderOfTheModulesFolder) {
    // In this test program the code is linked in, so the module is the program itself.
    const fs::path program = fs::canonical("/proc/self/exe");
    const fs::path expected = program.parent_path().parent_path() / "Resources";
    EXPECT_EQ(fs::weakly_canonical(fs::u8path(resourcePath())), expected);
    EXPECT_TRUE(fs::u8path(resourcePath()).is_absolute());
}
#endif

}  // namespace
