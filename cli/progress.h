// Progress of a sequence render on stderr: a bar on a terminal, plain lines otherwise.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

namespace kh::cli {

class Progress {
public:
    Progress(size_t frames, bool terminal, std::ostream& out);
    void frameDone(int frame, const std::string& written);
    void interrupted();
    void finish();

private:
    size_t total_, done_ = 0;
    bool terminal_;
    std::ostream& out_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace kh::cli
