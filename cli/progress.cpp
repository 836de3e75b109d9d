/*
 * Turns the outcome of each frame into one piece of output, as a redrawn bar, a plain line or a
 * JSON object. The caller reports every frame once through frame(), which keeps the count and the
 * clock that speed and time left are worked out from. The run is then closed with either finish()
 * or interrupted(), which also end the bar's open line.
 */
#include "cli/progress.h"

#include <cstdio>

namespace kh::cli {

namespace {

const char* word(Progress::Outcome outcome) {
    switch (outcome) {
        case Progress::Outcome::Done: return "done";
        case Progress::Outcome::Skipped: return "skipped";
        case Progress::Outcome::Complete: return "complete";
        case Progress::Outcome::Missing: return "missing";
        case Progress::Outcome::Failed: return "failed";
        case Progress::Outcome::Interrupted: return "interrupted";
    }
    return "";
}

}  // namespace

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
        // Where char is signed, the bytes of a UTF-8 letter are negative and would pass the test
        // for control characters below.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += ch;  // UTF-8 as it is
        }
    }
    return out + "\"";
}

// last_ copies start_, which relies on start_ being declared before it in the class.
Progress::Progress(size_t frames, Style style, std::ostream& messages, std::ostream& json)
    : total_(frames),
      style_(style),
      messages_(messages),
      json_(json),
      start_(std::chrono::steady_clock::now()),
      last_(start_) {}

void Progress::frame(int frame, const std::string& file, Outcome outcome, const std::string& detail) {
    const auto now = std::chrono::steady_clock::now();
    // Time since the previous report, or since construction for the first one, so it covers
    // reading and writing too.
    const double frameSeconds = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    const bool finished = outcome != Outcome::Failed && outcome != Outcome::Interrupted;
    if (finished) ++done_;
    char line[192];
    if (style_ == Style::Json) {
        // Only text of bounded length goes through the buffer; the file name and the reason go
        // straight to the stream, where they can't be cut short.
        std::snprintf(line, sizeof line, "{\"frame\":%d,\"file\":", frame);
        json_ << line << jsonString(file);
        std::snprintf(line, sizeof line, ",\"seconds\":%.3f,\"status\":\"%s\"", frameSeconds, word(outcome));
        json_ << line;
        if (!detail.empty()) json_ << ",\"reason\":" << jsonString(detail);
        // A line at a time, whole, however the output is buffered: a monitor reads lines.
        json_ << "}\n" << std::flush;
        return;
    }
    if (!finished) return;  // the error message or interruption notice says it
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double fps = seconds > 0.0 ? static_cast<double>(done_) / seconds : 0.0;
    const double left = fps > 0.0 ? static_cast<double>(total_ - done_) / fps : 0.0;
    if (style_ == Style::Bar) {
        constexpr int kWidth = 30;
        // Multiplied before dividing, to stay in whole numbers: 7 of 20 frames give 210 / 20 = 10
        // marks. total_ must not be 0 here.
        const int filled = static_cast<int>(kWidth * done_ / total_);
        std::string bar(static_cast<size_t>(filled), '=');
        bar.resize(kWidth, ' ');
        // Time left is shown as minutes and seconds: 125 becomes 2:05.
        std::snprintf(line, sizeof line, "\r[%s] %zu/%zu frames  %.2f fps  %d:%02d left ", bar.c_str(), done_, total_,
                      fps, static_cast<int>(left) / 60, static_cast<int>(left) % 60);
        messages_ << line << std::flush;
    } else {
        std::snprintf(line, sizeof line, "frame %d %s (%zu/%zu, %.2f fps): ", frame, word(outcome), done_, total_, fps);
        messages_ << line << file;
        if (!detail.empty()) messages_ << " (" << detail << ")";
        messages_ << "\n";
    }
}

void Progress::interrupted() {
    if (style_ == Style::Bar) messages_ << "\n";
    messages_ << "interrupted after " << done_ << " of " << total_ << " frames\n";
}

void Progress::finish() {
    // With no frames no bar was drawn, so there is no line to end.
    if (style_ == Style::Bar && total_ > 0) messages_ << "\n";
}

}  // namespace kh::cli
