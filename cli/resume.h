// Whether a frame's output from an earlier run can stand, so that a render that
// was stopped, or a farm task that was cancelled, resumes where it left off.
#pragma once

#include <string>
#include <vector>

namespace kh::cli {

// Why `output`, rendered from `input`, must be rendered (again): "" when the
// file is there, reads back whole with the input's sizes and the channels a
// render writes into its format, and is newer than the input and every file in
// `settings` (the presets). Our own writes are atomic, so a file that fails is
// another program's, or a disk's.
std::string whyRender(const std::string& output, const std::string& input, const std::vector<std::string>& settings);

}  // namespace kh::cli
