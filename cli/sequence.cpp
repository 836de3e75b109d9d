/*
 * Turns command-line text into frame numbers and file names, and frame lists back into text. A
 * pattern is split once, in its constructor, into the text before and after the frame field, and
 * each file name is then put together from these parts. A range is expanded into a full list, a
 * chunk cuts one contiguous slice out of such a list, and the description folds a list back into
 * ranges. Text that does not fit is refused with std::invalid_argument.
 */
#include "cli/sequence.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace kh::cli {

FramePattern::FramePattern(const std::string& name) {
    // Collects text up to the field, then starts again behind it, so what is left at the end is
    // the suffix, or the whole name when there is no field.
    std::string literal;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '%') {
            literal += name[i];
            continue;
        }
        if (i + 1 < name.size() && name[i + 1] == '%') {  // "%%" is a literal percent sign
            literal += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        int width = 0;
        // The cap at 1000 keeps a long run of digits from overflowing the int; a field that wide
        // is refused below anyway.
        for (; j < name.size() && name[j] >= '0' && name[j] <= '9'; ++j) width = std::min(1000, width * 10 + (name[j] - '0'));
        // Any other '%' is the file's own ("50%off.exr"): a still's name may hold one.
        if (j >= name.size() || name[j] != 'd') {
            // Only the '%' is consumed: `i` stays put, so the digits after it are copied as plain
            // text by the next rounds.
            literal += '%';
            continue;
        }
        if (width >= 100) throw std::invalid_argument("frame field too wide in \"" + name + "\" (use %d or %04d)");
        if (hasField_) throw std::invalid_argument("more than one frame field in \"" + name + "\"");
        hasField_ = true;
        width_ = width;
        prefix_ = literal;
        literal.clear();
        i = j;
    }
    (hasField_ ? suffix_ : prefix_) = literal;
}

std::string FramePattern::at(int frame) const {
    if (!hasField_) return prefix_;
    // Widened before it is negated, since the lowest int has no positive counterpart.
    std::string digits = std::to_string(frame < 0 ? -static_cast<long long>(frame) : frame);
    // The sign counts towards the width: with %04d, -5 is padded to three digits and gives "-005",
    // while 12 gives "0012". Longer numbers are not cut.
    if (static_cast<int>(digits.size()) < width_ - (frame < 0 ? 1 : 0))
        digits.insert(0, static_cast<size_t>(width_ - (frame < 0 ? 1 : 0)) - digits.size(), '0');
    return prefix_ + (frame < 0 ? "-" : "") + digits + suffix_;
}

namespace {

// Digits, after a '-' for a frame before 0: strtol would also take leading
// blanks and a '+'.
bool parseInt(const std::string& s, int& out) {
    const size_t sign = !s.empty() && s[0] == '-' ? 1 : 0;
    if (s.size() == sign || s.find_first_not_of("0123456789", sign) != std::string::npos) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    // The explicit bounds are needed where long is wider than int, as strtol then reports no
    // overflow for values an int cannot hold.
    if (*end != '\0' || errno != 0 || v < -1000000000L || v > 1000000000L) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

std::vector<int> parseFrameRange(const std::string& text) {
    const std::invalid_argument bad("invalid frame range \"" + text + "\" (use N, A-B or A-BxS)");
    int first = 0, last = 0, step = 1;
    const size_t x = text.find('x');
    const std::string range = text.substr(0, x);
    // The separator is the first '-' that is not a leading sign.
    const size_t dash = range.find('-', 1);
    // A single frame takes no step, so "5x2" is refused. "-5--1" splits at index 2 into -5 and -1.
    const bool ok = dash == std::string::npos
                        ? x == std::string::npos && parseInt(range, first) && (last = first, true)
                        : parseInt(range.substr(0, dash), first) && parseInt(range.substr(dash + 1), last);
    if (!ok || last < first) throw bad;
    if (x != std::string::npos && (!parseInt(text.substr(x + 1), step) || step < 1)) throw bad;
    // "1-10x4" gives 9 / 4 + 1 = 3 frames: 1, 5 and 9. The count is checked before memory is
    // reserved.
    const long long count = (static_cast<long long>(last) - first) / step + 1;
    if (count > 1000000) throw std::invalid_argument("frame range too long: " + text);
    std::vector<int> frames;
    frames.reserve(static_cast<size_t>(count));
    for (long long f = first; f <= last; f += step) frames.push_back(static_cast<int>(f));
    return frames;
}

Chunk parseChunk(const std::string& text) {
    const size_t slash = text.find('/');
    Chunk c;
    // "-1/4" is refused with the rest: a task number is at least 1.
    if (slash == std::string::npos || !parseInt(text.substr(0, slash), c.index) ||
        !parseInt(text.substr(slash + 1), c.count) || c.index < 1 || c.index > c.count)
        throw std::invalid_argument("invalid chunk \"" + text + "\" (use K/N with 1 <= K <= N)");
    return c;
}

std::vector<int> chunkOf(const std::vector<int>& frames, Chunk chunk) {
    const size_t n = static_cast<size_t>(chunk.count), k = static_cast<size_t>(chunk.index) - 1;
    const size_t base = frames.size() / n, longer = frames.size() % n;
    // The k slices before this one hold `base` frames each, the first `longer` of them one more.
    // With 10 frames in 4 slices, slice 3 (k = 2) begins at 2 * 2 + 2 = 6 and has 2 frames. The
    // count must be at least 1, as parseChunk ensures.
    const size_t begin = k * base + std::min(k, longer);
    const size_t size = base + (k < longer ? 1 : 0);
    return std::vector<int>(frames.begin() + static_cast<std::ptrdiff_t>(begin),
                            frames.begin() + static_cast<std::ptrdiff_t>(begin + size));
}

std::string describeFrames(const std::vector<int>& frames) {
    std::string text;
    for (size_t i = 0; i < frames.size();) {
        // `end` is one past the run. 1, 2, 3, 10, 20 becomes "1-3, 10, 20": the last two are a run
        // of only two, ten apart. Repeated or falling frames have a step of 0 or less and are
        // written singly.
        size_t end = i + 1;
        const long long step = end < frames.size() ? static_cast<long long>(frames[end]) - frames[i] : 0;
        while (end < frames.size() && static_cast<long long>(frames[end]) - frames[end - 1] == step) ++end;
        // Two frames a step apart are a range; two further apart read better alone.
        if (step <= 0 || (end - i < 3 && step != 1)) end = i + 1;
        if (!text.empty()) text += ", ";
        text += std::to_string(frames[i]);
        if (end - i > 1) text += "-" + std::to_string(frames[end - 1]) + (step > 1 ? "x" + std::to_string(step) : "");
        i = end;
    }
    return text;
}

}  // namespace kh::cli
