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

// "N" or "A-B" (A <= B); negative frames are written "-5--1". Throws
// std::invalid_argument when the text is not a range.
std::vector<int> parseFrameRange(const std::string& text);

}  // namespace kh::cli
