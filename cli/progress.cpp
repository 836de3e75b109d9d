/*
 * Reports how far a run of frames has come, with a rate and time left averaged over the whole run
 * since construction. Each frameDone call counts one frame and either redraws a bar on a terminal
 * or adds a line of text; finish or interrupted closes the output.
 */
#include "cli/progress.h"

#include <cstdio>

namespace kh::cli {

Progress::Progress(size_t frames, bool terminal, std::ostream& out)
    : total_(frames), terminal_(terminal), out_(out), start_(std::chrono::steady_clock::now()) {}

void Progress::frameDone(int frame, const std::string& written) {
    ++done_;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double fps = seconds > 0.0 ? static_cast<double>(done_) / seconds : 0.0;
    // With 10 of 40 frames done in 5 s the rate is 2 fps, so the other 30 need 15 s, shown as
    // 0:15.
    const double left = fps > 0.0 ? static_cast<double>(total_ - done_) / fps : 0.0;
    char line[160];
    if (terminal_) {
        constexpr int kWidth = 30;
        const int filled = static_cast<int>(kWidth * done_ / total_);
        std::string bar(static_cast<size_t>(filled), '=');
        bar.resize(kWidth, ' ');
        // A carriage return and no newline let each bar overwrite the last, so finish and
        // interrupted have to end the line.
        std::snprintf(line, sizeof line, "\r[%s] %zu/%zu frames  %.2f fps  %d:%02d left ", bar.c_str(), done_, total_,
                      fps, static_cast<int>(left) / 60, static_cast<int>(left) % 60);
        out_ << line << std::flush;
    } else {
        std::snprintf(line, sizeof line, "frame %d done (%zu/%zu, %.2f fps): ", frame, done_, total_, fps);
        out_ << line << written << "\n";
    }
}

void Progress::interrupted() {
    if (terminal_) out_ << "\n";
    out_ << "interrupted after " << done_ << " of " << total_ << " frames\n";
}

void Progress::finish() {
    if (terminal_ && total_ > 0) out_ << "\n";
}

}  // namespace kh::cli
