// The renderer as a farm task runs it: slices of a range, resuming over an
// earlier run's files, JSON progress and the exit statuses a scheduler acts on.
#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps every byte as stored, so pictures can be compared through this as well as
// text. A file that cannot be opened gives an empty string, the same as an empty file.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Splits at each newline and keeps blank lines in between: "a\n\nb" gives "a", "" and "b". A
// newline at the very end adds no empty line, so the count of lines is the count of records and
// back() is the last one written.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        // Without a newline ahead, find returns npos; the minimum turns that into the end of the
        // text, so an unfinished last line is still kept. The next start is then past the end and
        // the loop stops.
        const size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// What a JSON progress line says of a frame: its fields as text, quotes dropped.
// Enough for our own lines, which hold no nested values.
std::map<std::string, std::string> fieldsOf(const std::string& line) {
    std::map<std::string, std::string> fields;
    size_t at = line.find('"');
    while (at != std::string::npos) {
        const size_t keyEnd = line.find('"', at + 1);
        const std::string key = line.substr(at + 1, keyEnd - at - 1);
        // Steps over the key's closing quote and the colon, so no blank may follow the colon. In
        // {"frame":7} the key's quotes are at 1 and 7, and the value starts at 9.
        size_t value = keyEnd + 2, end;
        if (line[value] == '"') {
            // The text is taken up to the next quote as it stands; backslash escapes are not
            // undone.
            end = line.find('"', value + 1);
            fields[key] = line.substr(value + 1, end - value - 1);
            // Moves past the closing quote, or the search below would take it for the opening
            // quote of the next key.
            ++end;
        } else {
            // A bare number runs up to the comma or brace after it. If neither follows, end is
            // npos, the rest of the line is the value and the search below ends the loop.
            end = line.find_first_of(",}", value);
            fields[key] = line.substr(value, end - value);
        }
        at = line.find('"', end);
    }
    return fields;
}

// What one finished run left behind. The status stays -1 unless the process exited by itself, so a
// run killed by a signal matches none of the exit statuses the tests expect.
struct Task {
    int status = -1;
    std::string out, err;
    // "frame" -> "status" of every JSON line on standard output.
    std::map<int, std::string> statuses() const {
        // Keyed by frame, so the order of the lines is lost and a later line for the same frame
        // replaces the earlier one. A line without "frame" or "status" makes at() throw, which
        // fails the test.
        std::map<int, std::string> s;
        for (const std::string& line : linesOf(out)) {
            auto f = fieldsOf(line);
            s[std::stoi(f.at("frame"))] = f.at("status");
        }
        return s;
    }
    std::string lastErrorLine() const {
        const auto lines = linesOf(err);
        return lines.empty() ? "" : lines.back();
    }
};

// Each test works in a scratch folder of its own. Within it, every run writes the same out.txt and
// err.txt, so a test must finish one process before it starts the next. run() does both steps;
// start() and finish() are separate so that a test can act on the renderer while it works.
class FarmCli : public ::testing::Test {
protected:
    void SetUp() override { dir_ = kh::test::scratchFolder("kh_farm_"); }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path path(const std::string& name) const { return dir_ / name; }

    // The renderer started with `args`, standard output and error to files.
    pid_t start(const std::vector<std::string>& args) const {
        // The array only points into the strings of args, which outlive the fork; the child has
        // its own copy of them until execv replaces it.
        std::vector<char*> argv{const_cast<char*>(KH_RENDER_EXE)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        // Both names are built before the fork, which leaves the child with nothing but system
        // calls to make.
        const std::string out = path("out.txt").string(), err = path("err.txt").string();
        const pid_t child = fork();
        if (child == 0) {
            // O_TRUNC empties what an earlier run in the same folder wrote, so finish() reads the
            // output of this run alone.
            dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
            dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
            execv(KH_RENDER_EXE, argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and stream buffers
            // copied from the test process, which would otherwise run or be flushed twice; 127 is
            // the shell's status for a command not found.
            _exit(127);
        }
        return child;
    }
    Task finish(pid_t child) const {
        int raw = 0;
        Task r;
        // The files are read after this wait, when the child has written all it is going to write.
        if (waitpid(child, &raw, 0) == child && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
        r.out = contents(path("out.txt"));
        r.err = contents(path("err.txt"));
        return r;
    }
    Task run(const std::vector<std::string>& args) const { return finish(start(args)); }

    // A float picture of four corner colours, with alpha or without.
    fs::path picture(const std::string& name, int width, int height, int channels) const {
        OIIO::ImageBuf buf(OIIO::ImageSpec(width, height, channels, OIIO::TypeDesc::FLOAT));
        // The corners are top left, top right, bottom left and bottom right, blended in between.
        // Each has four values; a picture of three channels leaves the last one unused.
        const float a[] = {0.1f, 0.4f, 0.8f, 1.0f}, b[] = {0.9f, 0.6f, 0.2f, 0.5f}, c[] = {0.3f, 0.9f, 0.4f, 0.75f},
                    d[] = {0.5f, 0.2f, 0.6f, 0.25f};
        OIIO::ImageBufAlgo::fill(buf, a, b, c, d);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(buf.write(path(name).string())) << buf.geterror();
        return path(name);
    }

    // Everything in the folder that starts with '.', which is how our temporaries are named.
    std::vector<std::string> hidden() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
        return names;
    }

    fs::path dir_;
};

TEST_F(FarmCli, FarmFlagsOutOfPlaceExitWith2AndWriteNothing) {
    const std::string in = picture("in.exr", 16, 8, 3).string(), out = path("out.%04d.exr").string();
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // Chunks count from 1, so both 0/4 and 5/4 fall outside. A chunk needs a range to slice, which
    // a missing --frames or an added --frame denies it.
    const Case cases[] = {
        {{"--frames", "1-8", "--chunk", "0/4"}, "invalid chunk \"0/4\""},
        {{"--frames", "1-8", "--chunk", "5/4"}, "invalid chunk \"5/4\""},
        {{"--frames", "1-8", "--chunk", "a/b"}, "invalid chunk \"a/b\""},
        {{"--chunk", "1/4"}, "give --frames"},
        {{"--frames", "1-8", "--frame", "3", "--chunk", "1/2"}, "give --frames"},
        {{"--frames", "1-8x0"}, "A-BxS"},
        {{"--frames", "1-8", "--progress", "bar"}, "--progress expects json"},
        {{"--frames", "1-2", "--chunk", "1/2", "--contact-sheet", "look"}, "not --bake-cube or --contact-sheet"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{in, out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Task r = run(args);
        EXPECT_EQ(r.status, 2) << c.mentions;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(path("out.0001.exr")));
    }
    // With --bake-cube, nothing to skip or check.
    const Task bake = run({"--bake-cube", path("a.cube").string(), "--skip-existing"});
    EXPECT_EQ(bake.status, 2) << bake.err;
    EXPECT_FALSE(fs::exists(path("a.cube")));
}

TEST_F(FarmCli, AChunkRendersItsSliceAndSaysSoInJson) {
    const std::string in = picture("in.exr", 16, 8, 3).string();
    // 1, 4, 7, 10 in three slices: {1, 4}, {7}, {10}.
    const Task r = run({in, path("out.%04d.exr").string(), "--frames", "1-10x3", "--chunk", "2/3", "--progress", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto lines = linesOf(r.out);
    // Frames of the other slices get no line at all, not even one that says they were skipped.
    ASSERT_EQ(lines.size(), 1u) << r.out;
    auto f = fieldsOf(lines[0]);
    EXPECT_EQ(f["frame"], "7");
    EXPECT_EQ(f["file"], path("out.0007.exr").string());
    EXPECT_EQ(f["status"], "done");
    EXPECT_GE(std::stod(f.at("seconds")), 0.0);
    for (int frame : {1, 4, 10}) EXPECT_FALSE(fs::exists(path("out.000" + std::to_string(frame) + ".exr"))) << frame;
    EXPECT_TRUE(fs::exists(path("out.0007.exr")));
    // A task with no frames of its own (more tasks than frames) has nothing to do.
    const Task empty = run({in, path("out.%04d.exr").string(), "--frames", "1-2", "--chunk", "3/3"});
    // Two frames in three slices are {1}, {2} and {}. The empty slice must exit with 0, or a
    // scheduler would count the task as failed.
    EXPECT_EQ(empty.status, 0) << empty.err;
}

// An earlier run's files, some of them spoilt: the complete ones are kept, the
// others rendered again, and the sequence ends as a fresh render makes it.
TEST_F(FarmCli, SkipExistingRendersWhatIsMissingDamagedOrOutdated) {
    picture("source.exr", 40, 24, 4);
    for (int f = 1; f <= 7; ++f) fs::copy_file(path("source.exr"), path("in.000" + std::to_string(f) + ".exr"));
    std::ofstream(path("look.txt")) << "grain = 1\ndustAmount = 0.5\n";
    const std::vector<std::string> grade{path("in.%04d.exr").string(), "--frames", "1-7", "--preset",
                                         path("look.txt").string(), "--progress", "json"};
    // Builds a command line from a copy of the shared one: the output goes in right after the
    // input, as the second positional argument, and further flags go to the end.
    auto with = [&](const std::string& output, std::vector<std::string> more) {
        std::vector<std::string> args = grade;
        args.insert(args.begin() + 1, path(output).string());
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // The reference sequence comes from a plain render and is never touched, so the resumed one
    // can be held against it at the end.
    ASSERT_EQ(run(with("ref.%04d.exr", {})).status, 0);
    ASSERT_EQ(run(with("out.%04d.exr", {"--skip-existing"})).status, 0);

    // Frames 1 to 6 are each spoilt in another way: removed, cut in half, dated before the input,
    // wrong width, no alpha, and not a picture. Frame 7 stays as rendered.
    fs::remove(path("out.0001.exr"));
    fs::resize_file(path("out.0002.exr"), fs::file_size(path("out.0002.exr")) / 2);
    // Taken from the input's own time, so the output is older by a clear five seconds without any
    // waiting.
    const auto before = fs::last_write_time(path("in.0003.exr")) - std::chrono::seconds(5);
    fs::last_write_time(path("out.0003.exr"), before);
    fs::copy_file(picture("small.exr", 20, 24, 4), path("out.0004.exr"), fs::copy_options::overwrite_existing);
    fs::copy_file(picture("rgb.exr", 40, 24, 3), path("out.0005.exr"), fs::copy_options::overwrite_existing);
    std::ofstream(path("out.0006.exr")) << "not a picture";
    fs::remove(path("small.exr"));
    fs::remove(path("rgb.exr"));

    // Checking must only judge: the resume below still finds the same six frames to render.
    const Task check = run(with("out.%04d.exr", {"--check-existing"}));
    EXPECT_EQ(check.status, 1) << check.err;
    EXPECT_EQ(check.lastErrorLine(), "kestrelhue-render: 6 of 7 frames missing or outdated: 1-6");
    // The status is "missing" whatever the cause; only the reason tells the six cases apart.
    const std::map<int, std::string> judged{{1, "missing"}, {2, "missing"}, {3, "missing"}, {4, "missing"},
                                            {5, "missing"}, {6, "missing"}, {7, "complete"}};
    EXPECT_EQ(check.statuses(), judged);
    const std::vector<std::string> lines = linesOf(check.out);
    const char* reasons[] = {"no file", "damaged", "older than", "is 20 x 24, not 40 x 24", "has 3 channels, not 4",
                             "damaged"};
    for (int f = 0; f < 6; ++f) EXPECT_NE(fieldsOf(lines[f])["reason"].find(reasons[f]), std::string::npos) << lines[f];

    const Task resume = run(with("out.%04d.exr", {"--skip-existing"}));
    ASSERT_EQ(resume.status, 0) << resume.err;
    const std::map<int, std::string> rendered{{1, "done"}, {2, "done"}, {3, "done"}, {4, "done"},
                                              {5, "done"}, {6, "done"}, {7, "skipped"}};
    EXPECT_EQ(resume.statuses(), rendered);
    for (int f = 1; f <= 7; ++f) {
        const std::string n = "000" + std::to_string(f) + ".exr";
        // Byte for byte, which covers the frame that was kept as well as the six rendered again,
        // and holds only while a render of the same input and settings is repeatable.
        EXPECT_EQ(contents(path("out." + n)), contents(path("ref." + n))) << n;
    }

    // A preset edited after the render outdates every frame.
    fs::last_write_time(path("look.txt"), fs::file_time_type::clock::now() + std::chrono::seconds(5));
    // Even the frames rendered a moment ago are older than a preset dated five seconds ahead.
    const Task edited = run(with("out.%04d.exr", {"--skip-existing"}));
    EXPECT_EQ(edited.status, 0) << edited.err;
    // Checked before the loop, which would pass on an empty map.
    EXPECT_EQ(edited.statuses().size(), 7u);
    for (const auto& [frame, status] : edited.statuses()) EXPECT_EQ(status, "done") << frame;
    EXPECT_TRUE(hidden().empty());
}

// Other programs write tiled files, whose pixels a reader takes by tiles only.
TEST_F(FarmCli, ATiledOutputIsReadBackByItsTiles) {
    const std::string in = picture("in.exr", 200, 90, 3).string();
    ASSERT_EQ(run({in, path("out.%04d.exr").string(), "--frames", "1-2"}).status, 0);
    for (const char* frame : {"out.0001.exr", "out.0002.exr"}) {
        OIIO::ImageBuf rendered(path(frame).string());
        // The last argument forces the pixels into memory now, so nothing depends on the file once
        // it is replaced.
        ASSERT_TRUE(rendered.read(0, 0, true));
        // 200 x 90 in tiles of 64 x 48 makes 4 columns and 2 rows, with the last column and row
        // only partly covered by the picture.
        rendered.set_write_tiles(64, 48);
        ASSERT_TRUE(rendered.write(path("tiled.exr").string()));
        fs::rename(path("tiled.exr"), path(frame));
    }
    // Takes pixel data off the end and leaves the start of the file, so the damage shows when the
    // tiles are read.
    fs::resize_file(path("out.0002.exr"), fs::file_size(path("out.0002.exr")) * 2 / 3);
    const Task check = run({in, path("out.%04d.exr").string(), "--frames", "1-2", "--check-existing", "--progress",
                            "json"});
    EXPECT_EQ(check.status, 1) << check.err;
    // Frame 1 shows that tiles alone are no reason to reject a file, frame 2 that a cut tiled file
    // is still noticed.
    const std::map<int, std::string> judged{{1, "complete"}, {2, "missing"}};
    EXPECT_EQ(check.statuses(), judged) << check.out;
}

TEST_F(FarmCli, AFailedFrameIsNamedInTheLastLine) {
    // Frame 3 is left out on purpose, with a good frame 4 behind it.
    picture("in.0001.exr", 16, 8, 3);
    picture("in.0002.exr", 16, 8, 3);
    picture("in.0004.exr", 16, 8, 3);
    const Task r = run({path("in.%04d.exr").string(), path("out.%04d.exr").string(), "--frames", "1-4", "--progress",
                       "json"});
    EXPECT_EQ(r.status, 1);
    // rfind from position 0 can only match at the start, so this tests for a prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(r.lastErrorLine().rfind("kestrelhue-render: frame 3: cannot read \"" + path("in.0003.exr").string(), 0),
              0u)
        << r.err;
    // Frame 4 has no entry: the run ends at the first failed frame, and frames 1 and 2 keep their
    // files.
    const std::map<int, std::string> statuses{{1, "done"}, {2, "done"}, {3, "failed"}};
    EXPECT_EQ(r.statuses(), statuses);
    EXPECT_NE(linesOf(r.out).back().find("\"reason\":\"cannot read"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(path("out.0002.exr")));
    EXPECT_FALSE(fs::exists(path("out.0004.exr")));
}

// Whether the process has a handler for `signal`, from the caught-signal mask Linux reports for it.
bool catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // The SigCgt value is a hexadecimal mask with signal n at bit n - 1: SIGTERM is 15, so bit 14,
    // or 4000. The tab after the colon is skipped by stoull.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    // Also the answer for a process whose status file cannot be opened.
    return false;
}

// A scheduler ends a task with SIGTERM: the frame in hand stops as on Ctrl-C,
// with status 130, and no temporary file stays behind.
TEST_F(FarmCli, TerminateStopsTheFrameInHandAndLeavesNoTemporary) {
    // A large picture, one thread and a wide glow keep a frame busy long enough for the signal to
    // arrive in the middle of it.
    const std::string in = picture("in.exr", 1600, 900, 3).string();
    const pid_t child = start({in, path("out.%04d.exr").string(), "--frames", "1-50", "--threads", "1", "--set",
                               "grain=1", "--set", "glowOpacity=1", "--set", "glowRadius=120", "--progress", "json"});
    // A failed fork gives -1, and kill(-1) would signal every process this user may reach.
    ASSERT_GT(child, 0);
    // Sent once the handler is in and the first frame's temporary file is being written.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Before its handler is in, SIGTERM would simply kill the child and there would be no exit
    // status. The waitpid returns 0 while the child runs; if it ends early, this call collects it,
    // finish() gets nothing and the status check below fails. Past the deadline the signal is sent
    // anyway.
    while ((!catches(child, SIGTERM) || hidden().empty()) && std::chrono::steady_clock::now() < deadline &&
           waitpid(child, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    kill(child, SIGTERM);
    const Task r = finish(child);
    // 130 is 128 plus SIGINT's 2, and it must come from a normal exit, as finish() records no
    // status for a process a signal killed.
    EXPECT_EQ(r.status, 130) << r.err;
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(fieldsOf(linesOf(r.out).back())["status"], "interrupted") << r.out;
    EXPECT_TRUE(hidden().empty());
    // The last frame of the range is absent, so the run did not simply reach its end before the
    // signal.
    EXPECT_FALSE(fs::exists(path("out.0050.exr")));
}

}  // namespace
