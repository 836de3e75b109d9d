// Parameter values from the command line, checked against what the effect described.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kh::cli {

// A user error: reported with exit status 2 and no output written.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ParamKind { Double, Boolean, Choice, RGB, Other };

// What the effect described for one parameter (filled from the host, not from
// a copy in this program).
struct ParamInfo {
    std::string name;
    std::string label;
    ParamKind kind = ParamKind::Other;
    double min = 0.0, max = 0.0;
    std::vector<std::string> options;
};

struct ParamValue {
    ParamKind kind = ParamKind::Other;
    double number[3] = {0.0, 0.0, 0.0};  // double, or red, green, blue
    int index = 0;                       // choice
    bool flag = false;                   // boolean
};

// Parses `text` for `info`: doubles within the described range, booleans as
// on/off/true/false/1/0, choices by exact option text or by index, colours as
// "r,g,b". Throws UsageError naming the parameter and what it accepts.
ParamValue parseValue(const ParamInfo& info, const std::string& text);

// Splits "name=value"; throws UsageError when there is no '='.
std::pair<std::string, std::string> splitAssignment(const std::string& text);

// Reads a preset file: one "name = value" per line; blank lines and lines
// starting with '#' are ignored; whitespace around name and value is dropped, and
// so are a UTF-8 byte-order mark and a trailing comment (a '#' after a space or
// tab; a value in double quotes keeps everything between them). Throws UsageError
// with the file name and line number, or for a path that is no regular file.
// `lines`, when given, receives the line number of each value.
std::vector<std::pair<std::string, std::string>> readPresetFile(const std::string& path,
                                                                std::vector<int>* lines = nullptr);

// `text` as a message shows it: cut short, with its length, when it is long.
std::string shortText(const std::string& text);

}  // namespace kh::cli
