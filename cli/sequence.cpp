/*
 * Maps frame numbers to file names and parses frame ranges. FramePattern splits a name once into
 * the text before the frame field, the field's width and the text after it, and at() joins them
 * around the number; parseFrameRange expands its text into the list of frames. Bad input throws
 * std::invalid_argument.
 */
#include "cli/sequence.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace kh::cli {

FramePattern::FramePattern(const std::string& name) {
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
        // Capping at 1000 keeps a long run of digits from overflowing the int, and is still wide
        // enough to be refused below. "a.%04d.exr" gives prefix "a.", width 4 and suffix ".exr".
        for (; j < name.size() && name[j] >= '0' && name[j] <= '9'; ++j) width = std::min(1000, width * 10 + (name[j] - '0'));
        // Any other '%' is the file's own ("50%off.exr"): a still's name may hold one.
        if (j >= name.size() || name[j] != 'd') {
            literal += '%';
            // i still points at the '%', so the digits after it are read again as ordinary
            // characters.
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
    // Widened before negating, since the lowest int has no positive counterpart.
    std::string digits = std::to_string(frame < 0 ? -static_cast<long long>(frame) : frame);
    // The sign counts towards the width, as in printf: frame -5 with width 4 gets two zeros and
    // becomes "-005".
    if (static_cast<int>(digits.size()) < width_ - (frame < 0 ? 1 : 0))
        digits.insert(0, static_cast<size_t>(width_ - (frame < 0 ? 1 : 0)) - digits.size(), '0');
    return prefix_ + (frame < 0 ? "-" : "") + digits + suffix_;
}

namespace {

bool parseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    // Rejects trailing characters, and the limits make the cast to int lossless and leave room for
    // the ++f that ends the loop in parseFrameRange.
    if (*end != '\0' || errno != 0 || v < -1000000000L || v > 1000000000L) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

std::vector<int> parseFrameRange(const std::string& text) {
    int first = 0, last = 0;
    // The separator is the first '-' that is not a leading sign.
    const size_t dash = text.find('-', 1);
    // "-5--1" splits at index 2 into "-5" and "-1"; a single number serves as both ends.
    const bool ok = dash == std::string::npos
                        ? parseInt(text, first) && (last = first, true)
                        : parseInt(text.substr(0, dash), first) && parseInt(text.substr(dash + 1), last);
    if (!ok || last < first) throw std::invalid_argument("invalid frame range \"" + text + "\" (use N or A-B)");
    // At most a million frames: 0-999999 passes, 0-1000000 does not.
    if (static_cast<long long>(last) - first >= 1000000) throw std::invalid_argument("frame range too long: " + text);
    std::vector<int> frames;
    for (int f = first; f <= last; ++f) frames.push_back(f);
    return frames;
}

}  // namespace kh::cli
