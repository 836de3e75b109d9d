// The film-stock file as the installed plug-in meets it: missing, cut short, then in place.
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/plugin/plugin_fixture.h"

namespace fs = std::filesystem;

namespace kh::test {
namespace {

// A copy of the built bundle without stocks.bin, in a folder whose name is not ASCII.
class BundleCopy : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / fs::u8path(u8"kestrelhue bündle 色 " + std::to_string(std::random_device{}()));
        bundle_ = root_ / "KestrelHue.ofx.bundle";
        fs::create_directories(root_);
        fs::copy(bundlePath(), bundle_, fs::copy_options::recursive);
        fs::remove(stocks());
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path stocks() const { return bundle_ / "Contents" / "Resources" / "stocks.bin"; }
    fs::path builtStocks() const { return fs::path(bundlePath()) / "Contents" / "Resources" / "stocks.bin"; }

    fs::path root_, bundle_;
};

TEST_F(BundleCopy, RenderFailsWithoutStockDataAndTheNextRenderLoadsIt) {
    host::Options options;
    options.cpus = 16;  // several bands, so a failure inside a band would surface on a worker thread
    host::Host host(options);
    std::unique_ptr<host::Plugin> plugin = host.open(bundle_.u8string());  // the host takes UTF-8 paths
    std::unique_ptr<host::Instance> instance = plugin->createInstance();

    const OfxRectI bounds{0, 0, 512, 256};
    Image source = picture(bounds);
    Image output = blank(bounds);
    const std::vector<unsigned char> before = output.storage();
    // Every render, failed or not, gives back the images it fetched.
    const auto render = [&] {
        host.resetTrace();
        const OfxStatus status = instance->render(request(&source, &output));
        expectAllReleased(host.trace());
        return status;
    };

    // Renders that read no stock table never need the file, nor does an empty window.
    EXPECT_EQ(render(), kOfxStatOK) << "defaults";
    instance->setChoice("negativeStock", "Vision3 250D");
    kh::host::RenderRequest empty = request(&source, &output);
    empty.window = OfxRectI{10, 10, 10, 20};
    EXPECT_EQ(instance->render(empty), kOfxStatOK) << "empty window";
    EXPECT_TRUE(host.messages().empty());
    output.storage() = before;

    EXPECT_EQ(render(), kOfxStatFailed) << "file missing";
    EXPECT_TRUE(output.storage() == before) << "a failed render wrote pixels";
    // The host is told what failed and where the file should be.
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].type, kOfxMessageError);
    EXPECT_EQ(host.messages()[0].text, "KestrelHue stock data missing: " + stocks().u8string());

    fs::copy_file(builtStocks(), stocks());
    fs::resize_file(stocks(), fs::file_size(stocks()) - 1);
    EXPECT_EQ(render(), kOfxStatFailed) << "file one byte short";
    EXPECT_TRUE(output.storage() == before) << "a failed render wrote pixels";
    ASSERT_EQ(host.messages().size(), 2u);

    // The same loaded module tries again once the whole file is there.
    fs::remove(stocks());
    fs::copy_file(builtStocks(), stocks());
    ASSERT_EQ(render(), kOfxStatOK);
    for (int y = 0; y < bounds.y2; ++y) ASSERT_EQ(untouchedInRow(output, y), 0) << "row " << y;
}

// A host without a message suite cannot be told why, but the render still fails
// with its own status, and the next render with the file in place succeeds.
TEST_F(BundleCopy, WithoutAMessageSuiteTheRenderStillFailsWithItsOwnStatus) {
    host::Options options;
    options.lean.off(host::Feature::MessageSuite);
    host::Host host(options);
    std::unique_ptr<host::Plugin> plugin = host.open(bundle_.u8string());
    std::unique_ptr<host::Instance> instance = plugin->createInstance();
    instance->setChoice("negativeStock", "Vision3 250D");
    const OfxRectI bounds{0, 0, 64, 32};
    Image source = picture(bounds);
    Image output = blank(bounds);
    EXPECT_EQ(instance->render(request(&source, &output)), kOfxStatFailed);
    EXPECT_TRUE(host.messages().empty());
    fs::copy_file(builtStocks(), stocks());
    EXPECT_EQ(instance->render(request(&source, &output)), kOfxStatOK);
}

}  // namespace
}  // namespace kh::test
