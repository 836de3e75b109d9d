// kestrelhue-render: grades pictures and sequences through the built KestrelHue
// bundle, loaded by our OpenFX host exactly as a host application loads it.

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/bake_cube.h"
#include "cli/contact_sheet.h"
#include "cli/image_io.h"
#include "cli/progress.h"
#include "cli/render.h"
#include "cli/resume.h"
#include "cli/sequence.h"
#include "cli/values.h"

namespace fs = std::filesystem;
using namespace kh::cli;

namespace {

// Process exit statuses, listed again in the help text. 130 is 128 plus 2, the number of SIGINT,
// as a shell reports it; a run stopped by SIGTERM ends with the same status.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;

// Set by the signal handler and not cleared again in this file. run() hands its address to the
// renderer as the host's abort flag and to the picture writer, and tests it itself between frames,
// so one store stops whichever stage is at work.
std::atomic<bool> interrupted{false};

// Does nothing but store the flag, because very little else is allowed inside a signal handler.
// Messages, clean-up and the exit status are left to the ordinary code that sees the flag.
extern "C" void onInterrupt(int) { interrupted.store(true); }

// Printed as it stands by --help. The ranges and defaults in it are plain text, not taken from the
// constants, so a change to a limit in parseCommand() or to a default in Command has to be
// repeated here.
const char* const kUsage = R"(Usage: kestrelhue-render INPUT OUTPUT [options]
       kestrelhue-render --bake-cube FILE [--cube-size N] [--strict] [options]
       kestrelhue-render --list [--bundle PATH]

Grades INPUT through the KestrelHue OpenFX plug-in and writes OUTPUT. Images are
read and written with OpenImageIO (EXR, TIFF, PNG, JPEG, DPX, ...); the output
format follows OUTPUT's extension, in float where the format holds it. Pixels
pass through unchanged apart from the effect: set "space" to the encoding of
INPUT ("Linear Rec.709" for scene-linear EXR files).

Options:
  --set NAME=VALUE     set a parameter by script name (repeatable). Doubles
                       within the parameter's range; booleans on/off/true/
                       false/1/0; choices by option text exactly as listed or
                       by index; colours as r,g,b.
  --preset FILE        read many settings: one NAME = VALUE per line; blank
                       lines and lines starting with # are ignored, and so is
                       a # comment after a value (a # right after other text,
                       or inside "double quotes", is kept). Presets and --set
                       apply in command-line order; the last wins.
  --frame N            render a single picture at time N (default 0)
  --frames A-B         render frames A to B; INPUT and OUTPUT may hold a frame
                       field such as in.%04d.exr (each frame at its own time,
                       so grain, dust, weave and flicker move).
                       A-BxS: every S-th frame from A
  --chunk K/N          with --frames: only the K-th of N contiguous slices of
                       those frames (1-based; slices differ by one frame at
                       most, the longer first), as array task K of N on a farm
  --skip-existing      leave a frame whose output is there, reads back whole
                       with the expected size and channels, and is newer than
                       the input and every preset; render the others
  --check-existing     render nothing: judge every output as --skip-existing
                       does and print a summary (status 1 if any is missing)
  --progress json      one JSON line a frame on standard output, with "frame",
                       "file", "seconds" and "status" (done, skipped, complete,
                       missing, failed or interrupted; "reason" with missing
                       and failed), instead of the bar or lines on stderr
  --threads N          CPUs the host offers the plug-in, and the threads
                       pictures are read and written on (default: all)
  --display NAME       viewer transform applied AFTER the effect, as a host
                       viewer would: none (default), srgb, rec709 (pure 2.4
                       power). Use it to write a linear render as a viewable
                       PNG or JPEG.
  --alpha MODE         how the input's colour is stored under its alpha,
                       for files that do not say it right: straight or
                       premultiplied (default: as the format holds it,
                       premultiplied in OpenEXR, straight elsewhere)
  --contact-sheet NAME one picture with a labelled tile per option of the
                       choice parameter NAME (look, movieLook, film, ...)
  --tile-width N       width of a contact-sheet tile in pixels (default 320)
  --max-pixels N       refuse a picture (or contact sheet) of more than N
                       pixels, from its header before any memory is taken
                       (default 160000000: a 16K frame fits; 32 bytes a pixel)
  --bake-cube FILE     write the grade's colour part as a .cube 3-D LUT instead
                       of a picture. Lens light, glow, flicker, vignette,
                       grain, dust, weave and the diagnostic views cannot live
                       in a LUT: they are left out, each one the settings have
                       on named on standard error. Not for "Linear Rec.709"
                       input.
  --cube-size N        lattice points per axis, 17 to 129 (default 65)
  --strict             with --bake-cube: a stage left out is an error
  --list               print the parameter page: groups in order, each
                       parameter's label, script name, kind, default and
                       range or options
  --bundle PATH        the KestrelHue.ofx.bundle to load
  --help               this text

Exit status: 0 every frame done (or skipped); 1 a failure (the last line names
the frame), or with --check-existing a frame missing; 2 bad command line or
parameter value (nothing written); 130 interrupted (Ctrl-C, or SIGTERM as a
scheduler sends it; no half-written or temporary file is left).
)";

// A value to set, and where it came from for messages ("look.txt:3: "; "" for --set).
struct Setting {
    // The origin is put in front of the error when the renderer refuses the value, so a preset's
    // mistake is reported with its file and line.
    std::string name, value, origin;
};

// Filled by parseCommand() and only read by run(). An empty bakeCube, contactSheet or bundle means
// the option was not given, which is why an optional is used just where a number has no such spare
// value.
struct Command {
    std::string input, output;
    std::vector<Setting> settings;  // in command-line order
    std::vector<int> frames = {0};  // this task's, --chunk applied
    // True for --frames only. It decides whether an error names its frame and whether --chunk is
    // allowed.
    bool framesGiven = false;
    bool sequence = false;  // more than one frame in --frames, whatever --chunk keeps
    std::optional<Chunk> chunk;
    bool skipExisting = false, checkExisting = false, jsonProgress = false;
    std::vector<std::string> presets;  // an output older than one of them is outdated
    // Left unset, neither the picture reader's and writer's thread count nor the host's CPU count
    // is touched.
    std::optional<unsigned> threads;
    Display display = Display::None;
    Alpha alpha = Alpha::File;
    std::string contactSheet;
    int tileWidth = 320;
    uint64_t maxPixels = kMaxPixelsDefault;
    std::string bakeCube;
    std::optional<int> cubeSize;
    bool strict = false;
    std::string bundle;
    bool list = false;
    bool help = false;
};

// Reads a whole number within lo to hi, or throws UsageError naming the option. With lo at 1, "-5"
// fails because the '-' is not a digit; with lo at -1000000000 the check starts after the sign and
// gives -5. An empty text or a lone "-" fails too, as no digit is left.
int parseCount(const std::string& option, const std::string& text, int lo, int hi) {
    // Digits only, after a '-' where the range goes below 0: strtol would also take
    // leading blanks and a '+'.
    const size_t digits = lo < 0 && !text.empty() && text[0] == '-' ? 1 : 0;
    const bool plain = text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string::npos;
    char* end = nullptr;
    const long v = plain ? std::strtol(text.c_str(), &end, 10) : 0;
    // The order matters: end is still null when the text was not plain, so it must not be read
    // then. A number too long for long comes back from strtol as the largest or smallest long,
    // which the range test turns away.
    if (!plain || *end != '\0' || v < lo || v > hi)
        throw UsageError(option + " expects a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                         ", got \"" + text + "\"");
    return static_cast<int>(v);
}

// Works in two steps: the loop gathers options in whatever order they come, then the checks below
// it compare them with one another. A rule about two options belongs after the loop, where both
// are known.
Command parseCommand(int argc, char** argv) {
    Command cmd;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the following argument whatever it looks like, and moves i past it so that the
        // loop does not see it again. That is how "--frame -5" gets its negative number instead of
        // an unknown option.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw UsageError(arg + " needs a value");
            return argv[++i];
        };
        try {
            if (arg == "--help" || arg == "-h") {
                cmd.help = true;
            } else if (arg == "--list") {
                cmd.list = true;
            } else if (arg == "--set") {
                auto [name, value] = splitAssignment(next());
                cmd.settings.push_back({std::move(name), std::move(value), ""});
            } else if (arg == "--preset") {
                const std::string file = next();
                // The path is kept besides the values, because --skip-existing and
                // --check-existing compare each output's age with the presets.
                cmd.presets.push_back(file);
                std::vector<int> lines;
                auto values = readPresetFile(file, &lines);
                // The two lists run in parallel: lines[k] is the line that values[k] came from.
                // Appending here, in the same list as --set, is what makes the later of a preset
                // and a --set win.
                for (size_t k = 0; k < values.size(); ++k)
                    cmd.settings.push_back({std::move(values[k].first), std::move(values[k].second),
                                            file + ":" + std::to_string(lines[k]) + ": "});
            } else if (arg == "--frame") {
                // Replaces the frames of an earlier --frames and takes back its flag, so the last
                // of the two options counts: "--frames 1-10 --frame 5" is a single picture at time
                // 5.
                cmd.frames = {parseCount(arg, next(), -1000000000, 1000000000)};
                cmd.framesGiven = false;
            } else if (arg == "--frames") {
                cmd.frames = parseFrameRange(next());
                cmd.framesGiven = true;
            } else if (arg == "--chunk") {
                cmd.chunk = parseChunk(next());
            } else if (arg == "--skip-existing") {
                cmd.skipExisting = true;
            } else if (arg == "--check-existing") {
                cmd.checkExisting = true;
            } else if (arg == "--progress") {
                const std::string style = next();
                if (style != "json") throw UsageError("--progress expects json, got \"" + style + "\"");
                cmd.jsonProgress = true;
            } else if (arg == "--threads") {
                cmd.threads = static_cast<unsigned>(parseCount(arg, next(), 1, 1024));
            } else if (arg == "--display") {
                cmd.display = parseDisplay(next());
            } else if (arg == "--alpha") {
                cmd.alpha = parseAlpha(next());
            } else if (arg == "--contact-sheet") {
                cmd.contactSheet = next();
            } else if (arg == "--tile-width") {
                cmd.tileWidth = parseCount(arg, next(), 16, 4096);
            } else if (arg == "--max-pixels") {
                // The upper limit keeps the number within int, which parseCount() returns.
                cmd.maxPixels = static_cast<uint64_t>(parseCount(arg, next(), 1, 2'000'000'000));
            } else if (arg == "--bake-cube") {
                cmd.bakeCube = next();
                // An empty name would read as "no bake" everywhere below and send the run on to
                // pictures, so it is refused here.
                if (cmd.bakeCube.empty()) throw UsageError("--bake-cube needs a file name, not \"\"");
            } else if (arg == "--cube-size") {
                cmd.cubeSize = parseCount(arg, next(), kCubeSizeMin, kCubeSizeMax);
            } else if (arg == "--strict") {
                cmd.strict = true;
            } else if (arg == "--bundle") {
                cmd.bundle = next();
            } else if (arg.size() > 1 && arg[0] == '-') {
                throw UsageError("unknown option " + arg + " (see --help)");
            } else {
                // A lone "-" and an empty argument also end up here. Any longer argument starting
                // with '-' has been refused above, so a file of such a name needs a path in front,
                // as in "./-a.exr".
                positional.push_back(arg);
            }
        } catch (const std::invalid_argument& e) {
            // The text parsers report bad input as std::invalid_argument. Turned into UsageError
            // it leads main() to the status for a bad command line instead of the one for a
            // failure.
            throw UsageError(e.what());
        }
    }
    // Neither mode needs INPUT, OUTPUT or options that agree, so both leave before those checks.
    if (cmd.help || cmd.list) return cmd;
    if (cmd.chunk && !cmd.framesGiven) throw UsageError("--chunk slices the frames of --frames A-B: give --frames");
    if ((cmd.chunk || cmd.skipExisting || cmd.checkExisting) && (!cmd.bakeCube.empty() || !cmd.contactSheet.empty()))
        throw UsageError("--chunk, --skip-existing and --check-existing go with frames, not --bake-cube or --contact-sheet");
    // Must come before the chunk is cut. "--frames 1-4 --chunk 1/4" leaves a single frame here,
    // yet OUTPUT still needs a frame field, or the four tasks would all write to one file.
    cmd.sequence = cmd.frames.size() > 1;
    if (cmd.chunk) cmd.frames = chunkOf(cmd.frames, *cmd.chunk);
    if (cmd.bakeCube.empty() && (cmd.cubeSize || cmd.strict))
        throw UsageError("--cube-size and --strict go with --bake-cube");
    if (!cmd.bakeCube.empty()) {
        if (!positional.empty())
            throw UsageError("--bake-cube writes a LUT from the settings alone: give no INPUT or OUTPUT");
        // --frame is let through, since it leaves framesGiven false: it sets the time the bake is
        // made at.
        if (cmd.framesGiven || !cmd.contactSheet.empty() || cmd.display != Display::None)
            throw UsageError("--bake-cube does not go with --frames, --contact-sheet or --display");
        // Input and output stay empty for a bake; run() leaves before it would use them.
        return cmd;
    }
    if (positional.size() != 2) throw UsageError("expected INPUT and OUTPUT (see --help)");
    cmd.input = positional[0];
    cmd.output = positional[1];
    if (cmd.output.empty()) throw UsageError("OUTPUT needs a file name, not \"\"");
    return cmd;
}

// The bundle beside this program (the build tree), else the installed one.
std::string defaultBundle(const char* argv0) {
    std::error_code ec;
    // The link names the running executable itself, however the program was called, through PATH
    // or a symbolic link. Only if it can't be read does argv[0] stand in, and ec must be looked at
    // before is_directory() below overwrites it.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const fs::path beside = (ec ? fs::path(argv0) : self).parent_path() / "KestrelHue.ofx.bundle";
    if (fs::is_directory(beside, ec)) return beside.string();
    return std::string(KH_OFX_PLUGIN_DIR) + "/KestrelHue.ofx.bundle";
}

// Two existing files are compared as files, so links to the same one are found under different
// names. When either is not there yet, the cleaned-up paths are compared instead: "a/../in.exr"
// and "in.exr" match.
bool samePath(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
    return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

// Carries out one mode and returns the exit status: the parameter page, a LUT, a contact sheet, or
// frames, tried in that order. Failures are thrown for main() to report.
int run(const Command& cmd, const char* argv0) {
    if (cmd.threads) useThreads(*cmd.threads);
    // The plug-in is loaded and its instance made here, so even --list needs a working bundle. The
    // renderer reports what the plug-in says on standard error, which leaves standard output to
    // the page and the JSON lines.
    Renderer renderer(cmd.bundle.empty() ? defaultBundle(argv0) : cmd.bundle, cmd.threads, &interrupted, &std::cerr);
    if (cmd.list) {
        renderer.printPage(std::cout);
        return 0;
    }
    // Every value is checked before anything is read or written.
    for (const Setting& s : cmd.settings) {
        try {
            renderer.set(s.name, s.value);
        } catch (const UsageError& e) {
            throw UsageError(s.origin + e.what());
        }
    }
    if (!cmd.bakeCube.empty()) {
        // --frames is refused with a bake, so the first frame is the only one: the time from
        // --frame, or 0.
        const CubeBake bake{cmd.bakeCube, cmd.cubeSize.value_or(kCubeSizeDefault), cmd.frames.front(), cmd.strict};
        if (bakeCube(renderer, bake, std::cerr, interrupted)) return 0;
        std::cerr << "kestrelhue-render: interrupted: \"" << bake.path << "\" not written\n";
        return kExitInterrupted;
    }

    const auto pattern = [](const std::string& name) {
        try {
            return FramePattern(name);
        } catch (const std::invalid_argument& e) {
            throw UsageError(e.what());
        }
    };
    const FramePattern input = pattern(cmd.input), output = pattern(cmd.output);
    // Tests the whole range given, not the slice left by --chunk. Without a frame field every
    // frame would go to the same file.
    if (cmd.sequence && !output.isSequence())
        throw UsageError("rendering several frames needs a frame field in OUTPUT, such as out.%04d.exr");
    // Every frame is tested before the first is rendered, since a clash can lie at one frame only:
    // INPUT in.0003.exr and OUTPUT in.%04d.exr meet at frame 3.
    for (int frame : cmd.frames)
        if (samePath(input.at(frame), output.at(frame)))
            throw UsageError("OUTPUT " + output.at(frame) + " is the input; refusing to overwrite it");

    // Only the first frame is used here, even when --frames gave more.
    if (!cmd.contactSheet.empty()) {
        const Picture source = readPicture(input.at(cmd.frames.front()), cmd.alpha, cmd.maxPixels);
        const Picture sheet = contactSheet(renderer, source, cmd.contactSheet, cmd.frames.front(), cmd.tileWidth,
                                           cmd.display, cmd.maxPixels);
        // An interrupt that came while the tiles were made ends the run before the output is
        // touched.
        if (interrupted) return kExitInterrupted;
        writePicture(output.at(cmd.frames.front()), sheet, &interrupted);
        return 0;
    }

    // JSON wins over the terminal test. The bar redraws its line with a carriage return, so it is
    // used only where standard error is a terminal.
    const Progress::Style style = cmd.jsonProgress                ? Progress::Style::Json
                                  : isatty(STDERR_FILENO) != 0 ? Progress::Style::Bar
                                                               : Progress::Style::Lines;
    Progress progress(cmd.frames.size(), style, std::cerr, std::cout);
    // A still rendered as several frames is read once and kept; otherwise each
    // source is let go once its frame is written. The rendered frame is made band
    // by band as the writer takes it, so that the source and a band are all that
    // is held, not two frames.
    const bool keepStill = !input.isSequence() && cmd.frames.size() > 1;
    // Filled by the first frame that has to be rendered, not before, so a run in which all frames
    // are skipped never reads the still.
    std::optional<Picture> still;
    std::vector<int> missing;
    for (int frame : cmd.frames) {
        const std::string file = output.at(frame);
        if (interrupted) {
            progress.interrupted();
            return kExitInterrupted;
        }
        if (cmd.skipExisting || cmd.checkExisting) {
            // An empty answer means the output is good as it is; otherwise it holds the reason.
            // With both options given, --check-existing decides: nothing is rendered and the frame
            // is noted as missing. With --skip-existing alone, a frame with a reason goes on to be
            // rendered.
            const std::string why = whyRender(file, input.at(frame), cmd.presets);
            if (why.empty()) {
                progress.frame(frame, file, cmd.checkExisting ? Progress::Outcome::Complete : Progress::Outcome::Skipped);
                continue;
            }
            if (cmd.checkExisting) {
                missing.push_back(frame);
                progress.frame(frame, file, Progress::Outcome::Missing, why);
                continue;
            }
        }
        try {
            // Lives for one turn of the loop, which frees the source of a sequence before the next
            // one is read. It stays empty when the still is kept.
            Picture read;
            if (keepStill && !still) still = readPicture(input.at(frame), cmd.alpha, cmd.maxPixels);
            if (!keepStill) read = readPicture(input.at(frame), cmd.alpha, cmd.maxPixels);
            const Picture& source = keepStill ? *still : read;
            // Three ways to write a frame: the effect changes it, so it is rendered in bands; the
            // effect leaves it alone and no display is asked for, so the source is written
            // directly; or only the display transform is applied, to a picture that may be
            // changed.
            if (!renderer.passesThrough(source, frame)) {
                // Has to outlive the write, because the writer calls back into it for each run of
                // rows.
                StreamedRender rendered(renderer, source, frame, cmd.display);
                writePicture(file, rendered.layout(),
                             [&rendered](int y, int count) { return rendered.rows(y, count); }, &interrupted);
            } else if (cmd.display == Display::None) {
                writePicture(file, source, &interrupted);
            } else {
                // The viewer transform must leave the kept still alone.
                Picture shown = keepStill ? *still : std::move(read);
                // After the move above, source may refer to the emptied picture, so only shown is
                // used from here on.
                applyDisplay(shown, cmd.display);
                writePicture(file, shown, &interrupted);
            }
        } catch (const std::exception& e) {
            // The render stops within the write when interrupted.
            if (interrupted || dynamic_cast<const Interrupted*>(&e)) {
                // Any error raised while the flag is set counts as the interruption, because a
                // render that was aborted can come back as an ordinary failure of the plug-in.
                // main() gives it status 130 by the same flag.
                progress.frame(frame, file, Progress::Outcome::Interrupted);
                progress.interrupted();
                throw;
            }
            progress.frame(frame, file, Progress::Outcome::Failed, e.what());
            if (!cmd.framesGiven) throw;
            // Ends the run at the first frame that fails, with the frame's number in front of the
            // message, as in "frame 12: ...". Without --frames there is nothing to tell apart and
            // the error goes on unchanged.
            throw std::runtime_error("frame " + std::to_string(frame) + ": " + e.what());
        }
        // A frame written whole is done even if an interrupt came meanwhile: the next one is not begun.
        progress.frame(frame, file, Progress::Outcome::Done);
    }
    // Closes the bar's line first, so that the summary below starts on a line of its own.
    progress.finish();
    if (cmd.checkExisting) {
        const std::string of = std::to_string(cmd.frames.size());
        if (!missing.empty()) {
            std::cerr << "kestrelhue-render: " << missing.size() << " of " << of
                      << " frames missing or outdated: " << describeFrames(missing) << "\n";
            return kExitFailure;
        }
        // A slice without frames reads "0 of 0 frames complete", with no colon as there is no list
        // to follow it.
        std::cerr << of << " of " << of << " frames complete" << (cmd.frames.empty() ? "" : ": ")
                  << describeFrames(cmd.frames) << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Installed before anything else, so from here on a signal only sets the flag and the work
    // under way can clean up after itself.
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    try {
        const Command cmd = parseCommand(argc, argv);
        if (cmd.help) {
            std::cout << kUsage;
            return 0;
        }
        return run(cmd, argv[0]);
    } catch (const UsageError& e) {
        std::cerr << "kestrelhue-render: " << e.what() << "\n";
        return kExitUsage;
    } catch (const Interrupted& e) {
        std::cerr << "kestrelhue-render: " << e.what() << "\n";
        return kExitInterrupted;
    } catch (const std::exception& e) {
        std::cerr << "kestrelhue-render: " << e.what() << "\n";
        // An error that is not of the Interrupted type still counts as an interruption when the
        // flag is set.
        return interrupted ? kExitInterrupted : kExitFailure;
    }
}
