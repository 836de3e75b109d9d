// Progress of a sequence render: a bar on a terminal, plain lines otherwise (both
// on standard error), or one JSON object a line for farm monitors.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

namespace kh::cli {

class Progress {
public:
    enum class Style { Bar, Lines, Json };
    // What became of a frame; the words are the JSON lines' "status".
    enum class Outcome { Done, Skipped, Complete, Missing, Failed, Interrupted };

    // Bar and Lines write to `messages`, Json to `json`.
    Progress(size_t frames, Style style, std::ostream& messages, std::ostream& json);
    // `detail` says why a frame is missing or failed; a finished frame counts towards the total.
    void frame(int frame, const std::string& file, Outcome outcome, const std::string& detail = "");
    void interrupted();
    void finish();

private:
    size_t total_, done_ = 0;
    Style style_;
    std::ostream& messages_;
    std::ostream& json_;
    std::chrono::steady_clock::time_point start_, last_;
};

// `text` as a JSON string, quotes included.
std::string jsonString(const std::string& text);

}  // namespace kh::cli
