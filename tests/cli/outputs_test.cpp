// Where kestrelhue-render's outputs go: a file is replaced whole, a symbolic link
// is written through to its target, and a FIFO, a socket or a device is written
// into (a .cube) or refused (a picture), never replaced. Folders, empty names
// and the longest names a folder takes.
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

using kh::test::slurp;
using kh::test::Result;

std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

// What `path` itself is (links not followed).
std::string nodeType(const fs::path& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return "missing";
    if (S_ISLNK(st.st_mode)) return "link";
    if (S_ISFIFO(st.st_mode)) return "fifo";
    if (S_ISSOCK(st.st_mode)) return "socket";
    if (S_ISCHR(st.st_mode)) return "character device";
    if (S_ISREG(st.st_mode)) return "file";
    return "other";
}

// Reads all that comes through a node in a thread of its own: a FIFO held open
// for reading, or a socket listened on and the first connection read to its end.
class Reader {
public:
    enum Kind { Fifo, Socket };
    explicit Reader(const fs::path& node, Kind kind) : kind_(kind) {
        if (kind == Fifo) {
            EXPECT_EQ(mkfifo(node.c_str(), 0644), 0) << std::strerror(errno);
            // Not blocking, so that a writer that never comes cannot hold the test.
            fd_ = ::open(node.c_str(), O_RDONLY | O_NONBLOCK);
        } else {
            fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            EXPECT_LT(node.string().size(), sizeof address.sun_path);
            std::strncpy(address.sun_path, node.c_str(), sizeof address.sun_path - 1);
            EXPECT_EQ(bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
            EXPECT_EQ(listen(fd_, 1), 0);
        }
        EXPECT_GE(fd_, 0) << std::strerror(errno);
        thread_ = std::thread([this] { kind_ == Fifo ? readFifo() : readSocket(); });
    }
    ~Reader() {
        if (thread_.joinable()) finish();
    }
    // What came, once the writer is done with it.
    std::string finish() {
        done_ = true;
        if (kind_ == Socket) shutdown(fd_, SHUT_RDWR);  // ends an accept still waiting
        thread_.join();
        ::close(fd_);
        return got_;
    }

private:
    void readFifo() {
        char buffer[65536];
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            const int n = poll(&p, 1, 50);
            if (n > 0 && (p.revents & POLLIN)) {
                const ssize_t r = ::read(fd_, buffer, sizeof buffer);
                if (r > 0) {
                    got_.append(buffer, static_cast<size_t>(r));
                    continue;
                }
            }
            if (n > 0 && (p.revents & POLLHUP)) return;  // a writer came and went
            if (n == 0 && done_) return;
        }
    }
    void readSocket() {
        const int fd = accept(fd_, nullptr, nullptr);
        if (fd < 0) return;
        char buffer[65536];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) got_.append(buffer, static_cast<size_t>(n));
        ::close(fd);
    }

    Kind kind_;
    int fd_ = -1;
    std::atomic<bool> done_{false};
    std::thread thread_;
    std::string got_;
};

class Outputs : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = kh::test::scratchFolder("kh_out_");
        fs::create_directory(dir_ / "logs");
        // A small picture and the LUT a plain file gets, to compare what a node is given.
        std::vector<float> pixels(8 * 6 * 3, 0.25f);
        auto out = OIIO::ImageOutput::create(path("in.exr").string());
        ASSERT_TRUE(out && out->open(path("in.exr").string(), OIIO::ImageSpec(8, 6, 3, OIIO::TypeDesc::FLOAT)) &&
                    out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()) && out->close());
        ASSERT_EQ(run("--bake-cube " + q(path("plain.cube")) + kGrade).status, 0);
        lut_ = slurp(path("plain.cube"));
        ASSERT_GT(lut_.size(), 100000u);
        fs::remove(path("plain.cube"));
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path path(const std::string& name) const { return dir_ / name; }

    // Runs the program in the scratch folder with `args`, its output kept beside it.
    Result run(const std::string& args) const {
        const fs::path out = dir_ / "logs" / "stdout.txt", err = dir_ / "logs" / "stderr.txt";
        const std::string command =
            "cd " + q(dir_) + " && '" KH_RENDER_EXE "' " + args + " >" + q(out) + " 2>" + q(err);
        const int raw = std::system(command.c_str());
        return Result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
    }
    Result picture(const fs::path& output) const { return run("in.exr " + q(output) + " --set exposure=1"); }
    Result cube(const fs::path& output) const { return run("--bake-cube " + q(output) + kGrade); }

    // The names in a folder, logs and input left out.
    std::vector<std::string> files(const fs::path& folder) const { return kh::test::namesIn(folder, {"logs", "in.exr"}); }

    static constexpr const char* kGrade = " --cube-size 33 --set exposure=0.5";
    fs::path dir_;
    std::string lut_;
};

TEST_F(Outputs, AFifoOrASocketIsWrittenIntoByABakeAndRefusedForAPicture) {
    for (const Reader::Kind kind : {Reader::Fifo, Reader::Socket}) {
        const char* what = kind == Reader::Fifo ? "a FIFO" : "a socket";
        SCOPED_TRACE(what);
        const fs::path node = path(kind == Reader::Fifo ? "f.cube" : "s.cube");
        Reader reader(node, kind);
        const Result baked = cube(node);
        EXPECT_EQ(baked.status, 0) << baked.err;
        EXPECT_TRUE(reader.finish() == lut_) << "the node was not given the LUT a file gets";
        EXPECT_EQ(nodeType(node), kind == Reader::Fifo ? "fifo" : "socket");

        // A picture is replaced whole or not at all, which a node cannot be: nothing is
        // rendered or opened, and the node stays.
        const fs::path shown = path(kind == Reader::Fifo ? "f.png" : "s.png");
        Reader waiting(shown, kind);
        const Result refused = picture(shown);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, "kestrelhue-render: cannot write \"" + shown.string() + "\": it is " + what +
                                   ", which a picture cannot be written into (only a .cube LUT can)\n");
        EXPECT_EQ(waiting.finish(), "");
        EXPECT_EQ(nodeType(shown), kind == Reader::Fifo ? "fifo" : "socket");
    }
    EXPECT_EQ(files(dir_), (std::vector<std::string>{"f.cube", "f.png", "s.cube", "s.png"})) << "a temporary is left";
}

// /dev/stdout is a link to /proc/self/fd/1, a process's open file: here the file
// the output is captured in. A link of that kind in the scratch folder stands
// for it, so that a fault cannot replace the machine's /dev/stdout.
TEST_F(Outputs, StandardOutputThroughItsLinkPrintsTheLut) {
    fs::create_symlink("/proc/self/fd/1", path("stdout"));
    const Result r = cube(path("stdout"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == lut_) << r.out.substr(0, 200);
    EXPECT_EQ(nodeType(path("stdout")), "link");
    // Appended after what the process's output had before, as its own writes would be.
    const std::string both = (path("logs") / "both.txt").string();
    const std::string command =
        "cd " + q(dir_) + " && (echo first; '" KH_RENDER_EXE "' --bake-cube stdout" + kGrade + ") >'" + both + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(slurp(both) == "first\n" + lut_);
    // A picture cannot be streamed.
    const Result refused = picture(path("stdout"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "kestrelhue-render: cannot write \"" + path("stdout").string() +
                               "\": it is a process's open file, which a picture cannot be written into (only a "
                               ".cube LUT can)\n");
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(files(dir_), std::vector<std::string>{"stdout"});
}

TEST_F(Outputs, ALinkIsWrittenThroughToItsTargetAndStays) {
    fs::create_directories(path("real"));
    struct Case {
        const char* link;
        std::vector<const char*> chain;  // each link's text, the last leading to the file
        const char* target;              // the file, from the scratch folder
        bool existed;
    };
    const Case cases[] = {
        {"out.exr", {"real/graded.exr"}, "real/graded.exr", true},
        {"two.exr", {"hop.exr", "real/far.exr"}, "real/far.exr", true},  // two.exr -> hop.exr -> real/far.exr
        {"new.exr", {"real/new.exr"}, "real/new.exr", false},            // a dangling link: its target is made
        {"lut.cube", {"real/lut.cube"}, "real/lut.cube", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        if (c.existed) std::ofstream(path(c.target)) << "old";
        fs::create_symlink(c.chain.back(), c.chain.size() == 2 ? path(c.chain[0]) : path(c.link));
        if (c.chain.size() == 2) fs::create_symlink(c.chain[0], path(c.link));
        const bool lut = std::string(c.link).find(".cube") != std::string::npos;
        const Result r = lut ? cube(path(c.link)) : picture(path(c.link));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(nodeType(path(c.link)), "link");
        EXPECT_EQ(fs::read_symlink(path(c.link)), c.chain.size() == 2 ? c.chain[0] : c.chain.back());
        EXPECT_EQ(nodeType(path(c.target)), "file");
        if (lut) {
            EXPECT_TRUE(slurp(path(c.target)) == lut_);
        } else {
            EXPECT_EQ(slurp(path(c.target)).substr(0, 4), std::string("v/1\x01")) << "an OpenEXR file";
        }
    }
    EXPECT_EQ(files(path("real")), (std::vector<std::string>{"far.exr", "graded.exr", "lut.cube", "new.exr"}));
    EXPECT_EQ(files(dir_), (std::vector<std::string>{"hop.exr", "lut.cube", "new.exr", "out.exr", "real", "two.exr"}));
}

// Links to the machine's null and full devices stand for any device without root;
// a device made in the scratch folder, with it.
TEST_F(Outputs, ADeviceIsWrittenIntoByABakeAndRefusedForAPicture) {
    fs::create_symlink("/dev/null", path("null.cube"));
    fs::create_symlink("/dev/full", path("full.cube"));
    fs::create_symlink("/dev/null", path("null.png"));
    const Result written = cube(path("null.cube"));
    EXPECT_EQ(written.status, 0) << written.err;
    const Result full = cube(path("full.cube"));
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "kestrelhue-render: cannot write \"" + path("full.cube").string() +
                            "\": No space left on device\n");
    const Result refused = picture(path("null.png"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("\"" + path("null.png").string() + "\": it is a character device"), std::string::npos)
        << refused.err;
    for (const char* name : {"null.cube", "full.cube", "null.png"}) EXPECT_EQ(nodeType(path(name)), "link") << name;
    EXPECT_EQ(nodeType("/dev/null"), "character device");
    EXPECT_EQ(files(dir_), (std::vector<std::string>{"full.cube", "null.cube", "null.png"}));

    // The node itself, where this process may make one (root, as in CI).
    if (mknod(path("dev.cube").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device here (" << std::strerror(errno) << "); run as root for the rest";
    const int fd = ::open(path("dev.cube").c_str(), O_WRONLY);
    if (fd < 0) GTEST_SKIP() << "devices cannot be opened in " << dir_ << " (" << std::strerror(errno) << ")";
    ::close(fd);
    fs::create_hard_link(path("dev.cube"), path("dev.exr"));
    EXPECT_EQ(cube(path("dev.cube")).status, 0);
    EXPECT_EQ(picture(path("dev.exr")).status, 1);
    EXPECT_EQ(nodeType(path("dev.cube")), "character device");
    EXPECT_EQ(nodeType(path("dev.exr")), "character device");
}

TEST_F(Outputs, FoldersAndEmptyNamesAreRefusedForWhatTheyAre) {
    fs::create_directories(path("adir"));
    std::ofstream(path("file")) << "a file";
    struct Case {
        std::string args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"--bake-cube adir/", 1, "cannot write \"adir/\": it is a folder"},
        {"--bake-cube adir", 1, "cannot write \"adir\": it is a folder"},
        {"--bake-cube nodir/", 1, "cannot write \"nodir/\": that names a folder; a file name is needed"},
        {"--bake-cube file/", 1, "cannot write \"file/\": Not a directory"},
        {"--bake-cube ''", 2, "--bake-cube needs a file name, not \"\""},
        {"in.exr adir", 1, "cannot write \"adir\": it is a folder"},
        {"in.exr ''", 2, "OUTPUT needs a file name, not \"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, "kestrelhue-render: " + c.err + "\n");
    }
    EXPECT_EQ(files(dir_), (std::vector<std::string>{"adir", "file"}));
    EXPECT_TRUE(fs::is_empty(path("adir")));
}

// The temporary a file is written under fits wherever the file's name fits, up
// to the longest name the folder takes, in bytes, whatever the characters.
TEST_F(Outputs, TheLongestNamesAFolderTakesAreWritten) {
    const long longest = pathconf(dir_.c_str(), _PC_NAME_MAX);
    if (longest < 255) GTEST_SKIP() << "names here are at most " << longest << " bytes";
    const std::string e = "\xc3\xa9";  // a two-byte character, so that a cut could fall inside one
    std::string accented;
    while (accented.size() + 2 + 4 <= 255) accented += e;
    const std::vector<std::string> names = {
        std::string(246 - 4, 'n') + ".exr",
        std::string(255 - 4, 'n') + ".exr",
        std::string(255 - 5, 'c') + ".cube",
        accented + "x.exr",                 // 255 bytes, most of them in pairs
        std::string(246, 'd') + ".%04d.exr",  // a frame field: frame 7 names 255 bytes
    };
    for (const std::string& name : names) {
        const bool lut = name.find(".cube") != std::string::npos;
        const std::string written = name.find('%') == std::string::npos ? name : std::string(246, 'd') + ".0007.exr";
        SCOPED_TRACE(std::to_string(written.size()) + " bytes");
        ASSERT_LE(written.size(), 255u);
        for (int round = 0; round < 2; ++round) {  // new, then replaced
            const Result r = lut ? cube(path(name))
                                 : run("in.exr " + q(path(name)) + " --set exposure=1 --frame 7");
            EXPECT_EQ(r.status, 0) << r.err.substr(0, 400);
            EXPECT_EQ(nodeType(path(written)), "file");
        }
        EXPECT_EQ(files(dir_), std::vector<std::string>{written}) << "a temporary is left";
        fs::remove(path(written));
    }
}

}  // namespace
