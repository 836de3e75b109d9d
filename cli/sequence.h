// Frame numbers in file names and frame ranges on the command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kh::cli {

// A file name with at most one printf-style frame field (%d or %0Nd). The name
// is never handed to printf: the field is substituted here, so a stray '%' in a
// path cannot change what is read or written. "%%" is one '%'; a '%' that starts
// no field is kept as it is, so "50%off.exr" is a still.
class FramePattern {
public:
    // Throws std::invalid_argument for more than one field or one of 100 digits or more.
    explicit FramePattern(const std::string& name);

    bool isSequence() const { return hasField_; }
    std::string at(int frame) const;

private:
    std::string prefix_, suffix_;
    int width_ = 0;
    bool hasField_ = false;
};

// "N", "A-B" (A <= B) or "A-BxS": every S-th frame from A, up to B at most;
// negative frames are written "-5--1". Throws std::invalid_argument when the
// text is not a range.
std::vector<int> parseFrameRange(const std::string& text);

// The K-th of N contiguous slices of a frame list (1-based), as a farm's array
// task K of N renders it. Slices differ by one frame at most, the longer ones
// first, so N tasks share the work evenly; a slice is empty only when there
// are fewer frames than slices.
struct Chunk {
    int index = 1, count = 1;
};
// "K/N" with 1 <= K <= N; throws std::invalid_argument otherwise.
Chunk parseChunk(const std::string& text);
std::vector<int> chunkOf(const std::vector<int>& frames, Chunk chunk);

// A frame list for people: each run of an even step in --frames' notation, the
// runs joined by commas ("1-8, 12, 20-40x4").
std::string describeFrames(const std::vector<int>& frames);

}  // namespace kh::cli
