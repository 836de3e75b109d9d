// End-to-end: the kestrelhue-render program on small generated pictures.
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

using kh::test::slurp;
using kh::test::Result;

struct RenderCliPixels {
    static std::vector<float> read(const fs::path& file, int* width = nullptr, int* height = nullptr) {
        auto in = OIIO::ImageInput::open(file.string());
        if (!in) return {};
        const OIIO::ImageSpec layout = in->spec_dimensions(0);
        std::vector<float> pixels(static_cast<size_t>(layout.width) * layout.height * layout.nchannels);
        in->read_image(0, 0, 0, layout.nchannels, OIIO::TypeDesc::FLOAT, pixels.data());
        if (width) *width = layout.width;
        if (height) *height = layout.height;
        return pixels;
    }
};

class RenderCli : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = kh::test::scratchFolder("kh_cli_");
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path path(const std::string& name) const { return dir_ / name; }

    // Runs the program with `args` (already quoted where needed).
    Result run(const std::string& args) const {
        const std::string out = (dir_ / "stdout.txt").string(), err = (dir_ / "stderr.txt").string();
        const std::string command = "'" KH_RENDER_EXE "' " + args + " >'" + out + "' 2>'" + err + "'";
        const int raw = std::system(command.c_str());
        return Result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
    }

    // A small float picture with a gradient, written as EXR.
    fs::path makePicture(const std::string& name, int width = 24, int height = 16) const {
        std::vector<float> pixels(static_cast<size_t>(width) * height * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                float* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
                p[0] = 0.05f + 0.9f * x / width;
                p[1] = 0.1f + 0.8f * y / height;
                p[2] = 0.3f + 0.2f * ((x + y) % 5) / 5.0f;
            }
        const fs::path file = path(name);
        auto out = OIIO::ImageOutput::create(file.string());
        OIIO::ImageSpec layout(width, height, 3, OIIO::TypeDesc::FLOAT);
        EXPECT_TRUE(out && out->open(file.string(), layout) && out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()));
        out->close();
        return file;
    }

    static std::vector<float> readFloats(const fs::path& file, int* width = nullptr, int* height = nullptr) {
        return RenderCliPixels::read(file, width, height);
    }

    fs::path dir_;
};

std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

// Pixels, not bytes: the files carry the time they were written.
::testing::AssertionResult samePixels(const fs::path& a, const fs::path& b) {
    int wa = 0, ha = 0, wb = 0, hb = 0;
    const std::vector<float> pa = RenderCliPixels::read(a, &wa, &ha), pb = RenderCliPixels::read(b, &wb, &hb);
    if (pa.empty() || wa != wb || ha != hb || pa.size() != pb.size())
        return ::testing::AssertionFailure() << a << " and " << b << " differ in size or could not be read";
    for (size_t i = 0; i < pa.size(); ++i)
        if (std::memcmp(&pa[i], &pb[i], sizeof(float)) != 0)
            return ::testing::AssertionFailure() << "first difference at float " << i << ": " << pa[i] << " vs " << pb[i];
    return ::testing::AssertionSuccess();
}

TEST_F(RenderCli, DefaultRenderReturnsTheInputUpToRounding) {
    const fs::path in = makePicture("in.exr");
    const Result r = run(q(in) + " " + q(path("out.exr")));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<float> a = readFloats(in), b = readFloats(path("out.exr"));
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 2e-6f) << i;
}

TEST_F(RenderCli, ChoiceByTextAndByIndexGiveTheSameFile) {
    const fs::path in = makePicture("in.exr");
    ASSERT_EQ(run(q(in) + " " + q(path("a.exr")) + " --set 'look=Film - Warm Print'").status, 0);
    ASSERT_EQ(run(q(in) + " " + q(path("b.exr")) + " --set look=2").status, 0);
    EXPECT_TRUE(samePixels(path("a.exr"), path("b.exr")));
    EXPECT_FALSE(samePixels(path("a.exr"), in));
}

TEST_F(RenderCli, BadValuesExitWithStatus2NameTheParameterAndWriteNothing) {
    const fs::path in = makePicture("in.exr");
    struct Case {
        const char* args;
        const char* mentions;
    };
    const Case cases[] = {
        {"--set nosuch=1", "nosuch"},
        {"--set exposure=9", "-8 to 8"},
        {"--set exposure=abc", "exposure"},
        {"--set 'look=No Such Look'", "Neutral - No Look"},
        {"--set look=41", "Mono - Noir Night"},
        {"--set bypass=maybe", "bypass"},
        {"--set glowColour=1,2", "glowColour"},
        {"--frames 5-1", "frame range"},
    };
    for (const Case& c : cases) {
        const Result r = run(q(in) + " " + q(path("out.exr")) + " " + c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.args << ": " << r.err;
        EXPECT_FALSE(fs::exists(path("out.exr"))) << c.args;
    }
    // The input is never overwritten.
    const std::string before = slurp(in);
    EXPECT_EQ(run(q(in) + " " + q(in)).status, 2);
    EXPECT_EQ(slurp(in), before);
}

TEST_F(RenderCli, PresetFileSetsManyValues) {
    const fs::path in = makePicture("in.exr");
    std::ofstream(path("look.txt")) << "# warm\nlook = Film - Warm Print\nexposure = 0.5\n";
    ASSERT_EQ(run(q(in) + " " + q(path("a.exr")) + " --preset " + q(path("look.txt"))).status, 0);
    ASSERT_EQ(run(q(in) + " " + q(path("b.exr")) + " --set look=2 --set exposure=0.5").status, 0);
    EXPECT_TRUE(samePixels(path("a.exr"), path("b.exr")));
}

TEST_F(RenderCli, GrainMovesFrameToFrameAndRepeatsExactly) {
    const fs::path in = makePicture("in.exr", 64, 32);
    const std::string args = q(in) + " " + q(path("out.%04d.exr")) + " --frames 1-3 --set grain=1";
    ASSERT_EQ(run(args).status, 0);
    EXPECT_FALSE(samePixels(path("out.0001.exr"), path("out.0002.exr")));
    EXPECT_FALSE(samePixels(path("out.0002.exr"), path("out.0003.exr")));
    fs::rename(path("out.0002.exr"), path("first.exr"));
    ASSERT_EQ(run(args).status, 0);
    EXPECT_TRUE(samePixels(path("out.0002.exr"), path("first.exr")));
}

TEST_F(RenderCli, EveryFrameIsRenderedFromItsOwnSource) {
    // Two source frames of different sizes, and a still rendered as three frames;
    // passed through and graded.
    fs::copy_file(makePicture("a.exr", 24, 16), path("in.0001.exr"));
    fs::copy_file(makePicture("b.exr", 30, 12), path("in.0002.exr"));
    const fs::path still = makePicture("still.exr", 20, 10);
    for (const char* grade : {" --set bypass=on", " --set exposure=0.25"}) {
        SCOPED_TRACE(grade);
        ASSERT_EQ(run(q(path("in.%04d.exr")) + " " + q(path("seq.%04d.exr")) + " --frames 1-2" + grade).status, 0);
        ASSERT_EQ(run(q(still) + " " + q(path("still.%04d.exr")) + " --frames 1-3" + grade).status, 0);
        const bool bypass = std::string(grade).find("bypass") != std::string::npos;
        const std::pair<const char*, fs::path> frames[] = {{"seq.0001.exr", path("in.0001.exr")},
                                                           {"seq.0002.exr", path("in.0002.exr")},
                                                           {"still.0001.exr", still},
                                                           {"still.0003.exr", still}};
        for (const auto& [out, in] : frames) {
            int w = 0, h = 0, sw = 0, sh = 0;
            readFloats(path(out), &w, &h);
            readFloats(in, &sw, &sh);
            EXPECT_EQ(w, sw) << out;
            EXPECT_EQ(h, sh) << out;
            EXPECT_EQ(static_cast<bool>(samePixels(path(out), in)), bypass) << out;
        }
        EXPECT_TRUE(samePixels(path("still.0001.exr"), path("still.0003.exr")));
    }
    // The viewer transform applies to each frame once, never to the kept still.
    ASSERT_EQ(run(q(still) + " " + q(path("shown.%04d.exr")) + " --frames 1-2 --set bypass=on --display srgb").status, 0);
    EXPECT_TRUE(samePixels(path("shown.0001.exr"), path("shown.0002.exr")));
    EXPECT_FALSE(samePixels(path("shown.0001.exr"), still));
}

TEST_F(RenderCli, ThreadCountDoesNotChangeThePicture) {
    const fs::path in = makePicture("in.exr", 200, 120);
    const std::string grade = " --set grain=0.5 --set dustAmount=0.5 --set 'look=Stylized - Copper Teal'";
    ASSERT_EQ(run(q(in) + " " + q(path("one.exr")) + " --threads 1" + grade).status, 0);
    ASSERT_EQ(run(q(in) + " " + q(path("eight.exr")) + " --threads 8" + grade).status, 0);
    EXPECT_TRUE(samePixels(path("one.exr"), path("eight.exr")));
}

TEST_F(RenderCli, ListShowsEveryGroupInPageOrder) {
    const Result r = run("--list");
    ASSERT_EQ(r.status, 0) << r.err;
    const char* groups[] = {"Looks and Presets", "Movie Looks", "Light", "Curves - Master and RGB",
                            "White Balance", "Linear Colour", "Density", "Skin Tones", "Saturation",
                            "Foliage and Sky", "Split Toning", "Film Character", "Glow", "Dust Particles",
                            "Colour Setup"};
    size_t at = 0;
    for (const char* g : groups) {
        const size_t found = r.out.find(std::string("\n") + g + "\n", at);
        ASSERT_NE(found, std::string::npos) << g;
        at = found + 1;
    }
    EXPECT_NE(r.out.find("exposure"), std::string::npos);
    EXPECT_NE(r.out.find("Mono - Noir Night"), std::string::npos);
    // The colour setup ends the page: both encodings, the camera ones listed.
    const size_t output = r.out.find("outputSpace");
    ASSERT_NE(output, std::string::npos);
    EXPECT_NE(r.out.find("default \"Same as Input\"", output), std::string::npos);
    EXPECT_NE(r.out.find("ACEScg (linear AP1)", output), std::string::npos);
    EXPECT_NE(r.out.find("RED Log3G10 / REDWideGamutRGB"), std::string::npos);
}

// Raw RGBA values of a file with alpha, as stored: neither premultiplied nor divided.
std::vector<float> readStored(const fs::path& file) {
    OIIO::ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    auto in = OIIO::ImageInput::open(file.string(), &config);
    if (!in) return {};
    const OIIO::ImageSpec layout = in->spec_dimensions(0);
    std::vector<float> pixels(static_cast<size_t>(layout.width) * layout.height * 4);
    in->read_image(0, 0, 0, 4, OIIO::TypeDesc::FLOAT, pixels.data());
    return pixels;
}

void writeRgba(const fs::path& file, int width, int height, const std::vector<float>& rgba, bool straight) {
    auto out = OIIO::ImageOutput::create(file.string());
    const bool png = file.extension() == ".png";
    OIIO::ImageSpec layout(width, height, 4, png ? OIIO::TypeDesc::UINT16 : OIIO::TypeDesc::FLOAT);
    layout.alpha_channel = 3;
    if (straight) layout.attribute("oiio:UnassociatedAlpha", 1);
    ASSERT_TRUE(out && out->open(file.string(), layout) && out->write_image(OIIO::TypeDesc::FLOAT, rgba.data()));
    out->close();
}

// The same picture stored as a straight-alpha PNG and as a premultiplied EXR is
// the same graded colour: each file's own convention is read and written, and
// colour under alpha 0 is kept where the format keeps it.
TEST_F(RenderCli, StraightAndPremultipliedFilesGradeToTheSameColour) {
    constexpr int kWidth = 8, kHeight = 2;
    const float alphas[kWidth] = {0.0f, 1.0f, 0.25f, 0.5f, 0.75f, 0.1f, 0.9f, 0.25f};
    std::vector<float> straight(kWidth * kHeight * 4), premultiplied(straight.size());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            float* s = &straight[(y * kWidth + x) * 4];
            float* p = &premultiplied[(y * kWidth + x) * 4];
            // Row 0 the colour of the melt comparison everywhere, row 1 a spread.
            const float c[3] = {y ? 0.1f + 0.1f * x : 0.8f, y ? 0.7f - 0.05f * x : 0.6f, y ? 0.5f : 0.4f};
            for (int k = 0; k < 3; ++k) {
                s[k] = c[k];
                p[k] = c[k] * alphas[x];
            }
            s[3] = p[3] = alphas[x];
        }
    writeRgba(path("in.png"), kWidth, kHeight, straight, true);
    writeRgba(path("in.exr"), kWidth, kHeight, premultiplied, false);
    const std::string grade = " --set contrast=50 --set 'look=Film - Warm Print'";
    ASSERT_EQ(run(q(path("in.png")) + " " + q(path("out.png")) + grade).status, 0);
    ASSERT_EQ(run(q(path("in.exr")) + " " + q(path("out.exr")) + grade).status, 0);
    const std::vector<float> png = readStored(path("out.png")), exr = readStored(path("out.exr"));
    ASSERT_EQ(png.size(), straight.size());
    ASSERT_EQ(exr.size(), straight.size());
    for (int i = 0; i < kWidth * kHeight; ++i) {
        const float a = alphas[i % kWidth];
        EXPECT_NEAR(png[i * 4 + 3], a, 1e-4f);
        EXPECT_EQ(exr[i * 4 + 3], a);
        if (a == 0.0f) {
            // Colour under alpha 0: graded like the same colour beside it at alpha 1 (row 0).
            for (int k = 0; i < kWidth && k < 3; ++k) EXPECT_NEAR(png[i * 4 + k], png[(i + 1) * 4 + k], 2e-4f) << k;
            continue;
        }
        // Within the 16-bit quantisation of the PNG input and output.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(png[i * 4 + k], exr[i * 4 + k] / a, 1e-3f) << "pixel " << i << " " << k;
    }

    // MLT hands the same PNG to the effect as straight RGBA; with contrast 50 its
    // 16-bit output at alpha 0.25 is 57112, 42834, 28556.
    ASSERT_EQ(run(q(path("in.png")) + " " + q(path("contrast.png")) + " --set contrast=50").status, 0);
    const std::vector<float> contrast = readStored(path("contrast.png"));
    ASSERT_EQ(contrast.size(), straight.size());
    const float melt[3] = {57112.0f, 42834.0f, 28556.0f};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(contrast[2 * 4 + k] * 65535.0f, melt[k], 1.0f) << k;

    // A viewer transform encodes the straight colour, whichever way the file holds it.
    ASSERT_EQ(run(q(path("in.png")) + " " + q(path("shownA.png")) + grade + " --display srgb").status, 0);
    ASSERT_EQ(run(q(path("in.exr")) + " " + q(path("shownB.png")) + grade + " --display srgb").status, 0);
    const std::vector<float> shownA = readStored(path("shownA.png")), shownB = readStored(path("shownB.png"));
    ASSERT_EQ(shownA.size(), shownB.size());
    for (size_t i = 0; i < shownA.size(); ++i)
        if (alphas[(i / 4) % kWidth] > 0.0f) {
            EXPECT_NEAR(shownA[i], shownB[i], 1e-3f) << "shown " << i;
        }

    // A file that says straight while holding premultiplied colour is told with --alpha.
    writeRgba(path("lying.png"), kWidth, kHeight, premultiplied, true);
    ASSERT_EQ(run(q(path("lying.png")) + " " + q(path("fixed.exr")) + grade + " --alpha premultiplied").status, 0);
    const std::vector<float> fixed = readStored(path("fixed.exr"));
    ASSERT_EQ(fixed.size(), exr.size());
    for (size_t i = 0; i < fixed.size(); ++i) EXPECT_NEAR(fixed[i], exr[i], 1e-3f) << i;
    EXPECT_EQ(run(q(path("in.png")) + " " + q(path("bad.png")) + " --alpha associated").status, 2);
}

TEST_F(RenderCli, ContactSheetHasOneTilePerOption) {
    const fs::path in = makePicture("in.exr", 64, 32);
    ASSERT_EQ(run(q(in) + " " + q(path("sheet.png")) + " --contact-sheet lens --tile-width 64").status, 0);
    int width = 0, height = 0;
    readFloats(path("sheet.png"), &width, &height);
    // Three options: two columns, two rows of 64 x 32 tiles with labels and gaps.
    EXPECT_EQ(width, 2 * (64 + 8) + 8);
    EXPECT_EQ(height, 2 * (32 + 24 + 8) + 8);
    EXPECT_EQ(run(q(in) + " " + q(path("bad.png")) + " --contact-sheet exposure").status, 2);
}

// The renderer started with `args`, its errors sent nowhere, as a user's process to interrupt.
pid_t startRenderer(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(KH_RENDER_EXE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int devnull = ::open("/dev/null", O_WRONLY);
        dup2(devnull, STDERR_FILENO);
        execv(KH_RENDER_EXE, argv.data());
        _exit(127);
    }
    return child;
}

// Whether the process has a handler for SIGINT, from the caught-signal mask Linux reports for it.
bool catchesInterrupt(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1;
    return false;
}

TEST_F(RenderCli, InterruptStopsTheRenderAndLeavesNoFile) {
    // Large and slow enough (one thread, the widest glow) to be stopped mid-render.
    const fs::path in = makePicture("in.exr", 2000, 1200);
    const fs::path out = path("out.exr");
    const pid_t child = startRenderer({in.string(), out.string(), "--threads", "1", "--set", "glowOpacity=1", "--set",
                                       "glowRadius=180", "--set", "bloom=1"});
    ASSERT_GE(child, 0);
    // A signal sent before the program has installed its handler would kill it outright, so wait until the
    // kernel lists SIGINT among the signals it catches (a busy machine can take seconds to start it).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!catchesInterrupt(child) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    // Neither the output nor a temporary file is left behind.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_TRUE(entry.path() == in || entry.path().filename() == "stdout.txt" ||
                    entry.path().filename() == "stderr.txt")
            << entry.path();
}

// A picture of uncompressible noise, so that its file is as large as its format makes it.
fs::path makeNoise(const fs::path& file, int width, int height, OIIO::TypeDesc type = OIIO::TypeDesc::FLOAT) {
    std::vector<float> pixels(static_cast<size_t>(width) * height * 3);
    uint32_t h = 2463534242u;
    for (float& v : pixels) {
        h ^= h << 13;
        h ^= h >> 17;
        h ^= h << 5;
        v = static_cast<float>(h >> 8) / 16777216.0f;
    }
    auto out = OIIO::ImageOutput::create(file.string());
    OIIO::ImageSpec layout(width, height, 3, type);
    layout.attribute("compression", "none");
    EXPECT_TRUE(out && out->open(file.string(), layout) && out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()));
    out->close();
    return file;
}

// What is in a folder, but the program's captured output.
std::vector<std::string> filesIn(const fs::path& dir) { return kh::test::namesIn(dir, {"stdout.txt", "stderr.txt"}); }

// A full disk: a 1 MB tmpfs mounted in the scratch folder (CI runs as root). Each
// format's writer runs out of space; the old file stays and no temporary is left.
TEST_F(RenderCli, AFullDiskFailsTheWriteAndKeepsTheOldFile) {
    const fs::path in = makeNoise(path("noise.exr"), 1200, 1200);
    const fs::path disk = path("disk");
    fs::create_directory(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << "); run as root for this test";
    // Unmounted however the test ends, so that the scratch folder can go.
    struct Unmount {
        const fs::path& at;
        ~Unmount() { EXPECT_EQ(umount2(at.c_str(), MNT_DETACH), 0) << std::strerror(errno); }
    } unmount{disk};
    for (const char* format : {"png", "gif", "bmp", "tga", "sgi", "jpg", "exr", "tif"}) {
        SCOPED_TRACE(format);
        const fs::path out = disk / (std::string("out.") + format);
        std::ofstream(out) << "old";
        const Result r = run(q(in) + " " + q(out) + " --set bypass=on");
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("cannot write \"" + out.string() + "\": "), std::string::npos) << r.err;
        EXPECT_TRUE(r.err.find("No space left on device") != std::string::npos ||
                    r.err.find("disk full") != std::string::npos)
            << r.err;
        EXPECT_EQ(slurp(out), "old");
        EXPECT_EQ(filesIn(disk), std::vector<std::string>{out.filename().string()});
        fs::remove(out);
    }
}

// The memory a process holds (its resident set), in kB; 0 once it has ended.
long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Ctrl-C once the lattice is graded, while the text of a size-129 LUT (65 MB) is
// made: a bake run to its end shows how much memory it holds once the text is
// made (when its temporary file appears), and the text is the last of that, so a
// bake holding more than that less half the text is past its render. Then
// Ctrl-C while waiting for a reader of a FIFO: the wait ends too, and the FIFO
// stays.
TEST_F(RenderCli, InterruptStopsTheBakeAndLeavesNoFile) {
    const fs::path out = path("look.cube");
    const std::vector<std::string> args = {"--bake-cube", out.string(), "--cube-size", "129"};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    const auto ready = [&](pid_t child) {
        while (!catchesInterrupt(child) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    const auto writing = [&] {
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename().string().find(".tmp") != std::string::npos) return true;
        return false;
    };
    long made = 0;  // held once the text is made
    pid_t child = startRenderer(args);
    ASSERT_GE(child, 0);
    for (long kb; (kb = residentKb(child)) > 0 && std::chrono::steady_clock::now() < deadline;) {
        if (writing()) {
            made = kb;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GT(made, 0) << "the temporary file was never seen";
    const long text = static_cast<long>(fs::file_size(out) / 1024);
    fs::remove(out);

    child = startRenderer(args);
    ASSERT_GE(child, 0);
    ready(child);
    long kb = 0;
    while ((kb = residentKb(child)) > 0 && kb < made - text / 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    kill(child, SIGINT);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_GT(kb, 0) << "the bake ended before it was interrupted";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(filesIn(dir_), std::vector<std::string>{});

    const fs::path fifo = path("fifo.cube");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const pid_t waiting = startRenderer({"--bake-cube", fifo.string(), "--cube-size", "17"});
    ASSERT_GE(waiting, 0);
    ready(waiting);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // long enough for a size-17 bake to reach the FIFO
    kill(waiting, SIGINT);
    ASSERT_EQ(waitpid(waiting, &status, 0), waiting);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(filesIn(dir_), std::vector<std::string>{"fifo.cube"});
    struct stat st {};
    EXPECT_TRUE(lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
}

// Ctrl-C while a large still is being encoded (seconds for a 4K 16-bit PNG): the
// write stops at its next band of rows and leaves nothing behind.
TEST_F(RenderCli, InterruptWhileWritingLeavesNoFile) {
    const fs::path in = makeNoise(path("in.exr"), 3840, 2160, OIIO::TypeDesc::HALF);
    const fs::path out = path("out.png");
    const pid_t child = startRenderer({in.string(), out.string(), "--set", "bypass=on"});
    ASSERT_GE(child, 0);
    // The temporary file appears when the writer has begun.
    const auto writing = [&] {
        for (const std::string& name : filesIn(dir_))
            if (name.find(".tmp") != std::string::npos) return true;
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!writing() && waitpid(child, nullptr, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(filesIn(dir_), std::vector<std::string>{"in.exr"});
}

TEST_F(RenderCli, CommandLineFaultsExitWithStatus2AndSayWhere) {
    const fs::path in = makePicture("in.exr");
    std::ofstream(path("look.txt")) << "exposure = 0.5\nlook = No Such Look  # typo\n";
    const std::string longName(100000, 'n');
    struct Case {
        std::string args;
        const char* mentions;
    };
    const Case cases[] = {
        {"--preset " + q(path("look.txt")), "look.txt:2: parameter look"},
        {"--preset " + q(dir_), "is not a regular file"},
        {"--preset /dev/zero", "is not a regular file"},
        {"--set " + longName + "=1", "(100000 bytes)"},
        {"--max-pixels 0", "--max-pixels"},
    };
    for (const Case& c : cases) {
        const Result r = run(q(in) + " " + q(path("out.exr")) + " " + c.args);
        EXPECT_EQ(r.status, 2) << c.mentions;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err.substr(0, 500);
        EXPECT_LT(r.err.size(), 2000u);
        EXPECT_FALSE(fs::exists(path("out.exr"))) << c.mentions;
    }
    const Result fields = run(q(in) + " " + q(path("out.%d.%d.exr")) + " --frames 1-2");
    EXPECT_EQ(fields.status, 2) << fields.err;
    EXPECT_NE(fields.err.find("more than one frame field"), std::string::npos) << fields.err;
    // A still whose name holds a '%' that is no frame field.
    const Result still = run(q(in) + " " + q(path("50%off.exr")));
    EXPECT_EQ(still.status, 0) << still.err;
    EXPECT_TRUE(fs::exists(path("50%off.exr")));
    // A picture over the limit is a failure of that file, named.
    const Result big = run(q(in) + " " + q(path("out.exr")) + " --max-pixels 383");
    EXPECT_EQ(big.status, 1);
    EXPECT_NE(big.err.find("\"" + in.string() + "\" is 24 x 16 = 384 pixels"), std::string::npos) << big.err;
    EXPECT_EQ(run(q(in) + " " + q(path("out.exr")) + " --max-pixels 384").status, 0);
}

// What the effect posts through the message suite is what the user reads: a film
// stock without its data fails with the effect's words, in one line, and nothing
// from the image libraries (libpng said "No IDATs written into file" of the PNG
// given up).
TEST_F(RenderCli, ThePlugInsOwnWordsSayWhyARenderFailed) {
    const fs::path in = makePicture("in.exr", 64, 600);
    const fs::path bundle = path("copy") / "KestrelHue.ofx.bundle";
    fs::create_directories(bundle.parent_path());
    fs::copy(KH_TEST_BUNDLE, bundle, fs::copy_options::recursive);
    const fs::path stocks = bundle / "Contents" / "Resources" / "stocks.bin";
    fs::remove(stocks);
    const std::string said =
        "kestrelhue-render: the plug-in failed to render: KestrelHue stock data missing: " + stocks.string() + "\n";
    for (const char* output : {"out.png", "out.exr", "out.jpg", "out.tif"}) {
        SCOPED_TRACE(output);
        const Result r = run(q(in) + " " + q(path(output)) + " --bundle " + q(bundle) +
                             " --set 'negativeStock=Vision3 250D'");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, said);
    }
    const Result baked = run("--bake-cube " + q(path("look.cube")) + " --cube-size 17 --bundle " + q(bundle) +
                             " --set 'negativeStock=Vision3 250D'");
    EXPECT_EQ(baked.status, 1);
    EXPECT_EQ(baked.err, said);
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_TRUE(entry.path() == in || entry.path().filename() == "copy" ||
                    entry.path().filename().string().find(".txt") != std::string::npos)
            << entry.path();
}

// A picture inside a larger display window, with a timecode, is graded in place.
TEST_F(RenderCli, AGradedPictureKeepsItsPlacementAndAttributes) {
    OIIO::ImageSpec layout(20, 10, 3, OIIO::TypeDesc::FLOAT);
    layout.x = 100;
    layout.y = 50;
    layout.full_width = 1920;
    layout.full_height = 1080;
    const unsigned timecode[2] = {0x10203040u, 0u};
    layout.attribute("smpte:TimeCode", OIIO::TypeTimeCode, timecode);
    std::vector<float> pixels(20 * 10 * 3, 0.25f);
    auto out = OIIO::ImageOutput::create(path("in.exr").string());
    ASSERT_TRUE(out && out->open(path("in.exr").string(), layout) && out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()));
    out->close();
    ASSERT_EQ(run(q(path("in.exr")) + " " + q(path("out.exr")) + " --set exposure=1").status, 0);
    auto back = OIIO::ImageInput::open(path("out.exr").string());
    ASSERT_TRUE(back);
    OIIO::ImageSpec h;
    ASSERT_TRUE(back->seek_subimage(0, 0, h));
    EXPECT_EQ(std::vector<int>({h.x, h.y, h.width, h.height, h.full_x, h.full_y, h.full_width, h.full_height}),
              std::vector<int>({100, 50, 20, 10, 0, 0, 1920, 1080}));
    const OIIO::ParamValue* tc = h.find_attribute("smpte:TimeCode", OIIO::TypeTimeCode);
    ASSERT_TRUE(tc);
    EXPECT_EQ(static_cast<const unsigned*>(tc->data())[0], timecode[0]);
}

// A flat frame and parts of it stored as data windows of the same display
// window, one inside it and one reaching past it into overscan: the effect
// measures vignette, grain and dust in the display window, so each grades as
// its part of the whole frame. A TIFF of a part keeps where it sits.
TEST_F(RenderCli, ADataWindowGradesAsItsPartOfTheDisplayWindow) {
    struct Window {
        const char* name;
        int x, y, width, height;
    };
    const Window whole{"whole.exr", 0, 0, 96, 54};
    const Window parts[] = {{"inside.exr", 20, 10, 32, 28}, {"overscan.exr", -16, -8, 128, 70}};
    const auto write = [&](const Window& w) {
        OIIO::ImageSpec layout(w.width, w.height, 3, OIIO::TypeDesc::FLOAT);
        layout.x = w.x;
        layout.y = w.y;
        layout.full_width = whole.width;
        layout.full_height = whole.height;
        const std::vector<float> pixels(static_cast<size_t>(w.width) * w.height * 3, 0.4f);
        auto out = OIIO::ImageOutput::create(path(w.name).string());
        ASSERT_TRUE(out && out->open(path(w.name).string(), layout) &&
                    out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()));
        out->close();
    };
    const std::string grade = " --frame 3 --set vignette=2 --set grain=1 --set dustAmount=1 --set dustSize=0.25 "
                              "--set lens=2 --set 'view=Split Before After'";
    write(whole);
    ASSERT_EQ(run(q(path(whole.name)) + " " + q(path("graded-whole.exr")) + grade).status, 0);
    const std::vector<float> expected = readFloats(path("graded-whole.exr"));
    ASSERT_EQ(expected.size(), size_t(96 * 54 * 3));
    for (const Window& w : parts) {
        SCOPED_TRACE(w.name);
        write(w);
        const fs::path graded = path(std::string("graded-") + w.name);
        ASSERT_EQ(run(q(path(w.name)) + " " + q(graded) + grade).status, 0);
        ASSERT_EQ(run(q(path(w.name)) + " " + q(graded.string() + ".tif") + grade).status, 0);
        for (const fs::path& file : {graded, fs::path(graded.string() + ".tif")}) {
            int width = 0, height = 0;
            const std::vector<float> got = readFloats(file, &width, &height);
            ASSERT_EQ(width, w.width);
            ASSERT_EQ(height, w.height);
            int compared = 0;
            for (int y = std::max(0, w.y); y < std::min(whole.height, w.y + w.height); ++y)
                for (int x = std::max(0, w.x); x < std::min(whole.width, w.x + w.width); ++x)
                    for (int c = 0; c < 3; ++c, ++compared)
                        ASSERT_EQ(got[(size_t(y - w.y) * w.width + size_t(x - w.x)) * 3 + c],
                                  expected[(size_t(y) * whole.width + size_t(x)) * 3 + c])
                            << file << " at " << x << "," << y;
            EXPECT_GT(compared, 0);
        }
    }
}

TEST_F(RenderCli, AThinPicturesContactSheetTilesAreBounded) {
    const fs::path in = makePicture("thin.exr", 1, 1000);
    const Result r = run(q(in) + " " + q(path("sheet.png")) + " --contact-sheet lens --tile-width 64");
    ASSERT_EQ(r.status, 0) << r.err;
    int width = 0, height = 0;
    readFloats(path("sheet.png"), &width, &height);
    // Tiles four widths high at most: two columns of 64-wide cells, two rows of 256-high tiles.
    EXPECT_EQ(width, 2 * (64 + 8) + 8);
    EXPECT_EQ(height, 2 * (256 + 24 + 8) + 8);
}

}  // namespace
