/*
 * Turns text from the command line or a preset file into checked parameter values. A preset line
 * goes through splitAssignment and presetValue into a name and a value, both still text;
 * parseValue later checks such text against the parameter's description. Every rejection is a
 * UsageError, and parseValue's messages name the parameter while readPresetFile's name the file.
 */
#include "cli/values.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kh::cli {

namespace {

std::string trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool parseNumber(const std::string& text, double& out) {
    const std::string t = trim(text);
    if (t.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(t.c_str(), &end);
    // The whole text must be used up. strtod also accepts "inf" and "nan", which isfinite turns
    // away, and errno catches values beyond the range of a double. out is written even when the
    // result is false.
    return *end == '\0' && errno == 0 && std::isfinite(out);
}

std::string formatNumber(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

std::string quoted(const std::string& text) { return "\"" + shortText(text) + "\""; }

std::string describe(const ParamInfo& info) { return "parameter " + info.name + " (\"" + info.label + "\")"; }

}  // namespace

std::string shortText(const std::string& text) {
    constexpr size_t kKept = 60;
    // The slack of 20 bytes keeps the cut from making a message longer: 61 bytes cut to 60 plus
    // the length note would take 74. So 80 bytes stay whole and 81 are cut.
    if (text.size() <= kKept + 20) return text;
    size_t end = kKept;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // not inside a UTF-8 character
    return text.substr(0, end) + "... (" + std::to_string(text.size()) + " bytes)";
}

ParamValue parseValue(const ParamInfo& info, const std::string& text) {
    ParamValue v;
    v.kind = info.kind;
    switch (info.kind) {
        case ParamKind::Double:
            if (!parseNumber(text, v.number[0]))
                throw UsageError(describe(info) + ": " + quoted(text) + " is not a number");
            // Both ends of the range are allowed.
            if (v.number[0] < info.min || v.number[0] > info.max)
                throw UsageError(describe(info) + ": " + shortText(text) + " is out of range; valid range " +
                                 formatNumber(info.min) + " to " + formatNumber(info.max));
            return v;
        case ParamKind::Boolean:
            // Compared exactly: "On" or a value with spaces around it is rejected.
            if (text == "on" || text == "true" || text == "1") {
                v.flag = true;
            } else if (text == "off" || text == "false" || text == "0") {
                v.flag = false;
            } else {
                throw UsageError(describe(info) + ": " + quoted(text) + " is not one of on, off, true, false, 1, 0");
            }
            return v;
        case ParamKind::Choice: {
            // Option text is tried before the index, so an option that is itself called "2" wins
            // over the option at position 2.
            for (size_t i = 0; i < info.options.size(); ++i)
                if (info.options[i] == text) {
                    v.index = static_cast<int>(i);
                    return v;
                }
            double index = 0.0;
            // With three options "1" and "1.0" both select the second, while "1.5", "-1" and "3"
            // fall through to the error. The bounds are checked before the cast, which is
            // undefined for a double that does not fit an int.
            if (parseNumber(text, index) && index == std::floor(index) && index >= 0 &&
                index < static_cast<double>(info.options.size())) {
                v.index = static_cast<int>(index);
                return v;
            }
            std::string list;
            for (size_t i = 0; i < info.options.size(); ++i)
                list += "\n  " + std::to_string(i) + "  " + info.options[i];
            throw UsageError(describe(info) + ": unknown option " + quoted(text) + "; valid options:" + list);
        }
        case ParamKind::RGB: {
            std::string rest = text;
            for (int c = 0; c < 3; ++c) {
                const size_t comma = rest.find(',');
                // The last part takes all that remains, so a fourth number makes it unparsable:
                // "1,2,3,4" leaves "3,4" for blue and is rejected. Components are not held to
                // info.min and info.max.
                const std::string part = c < 2 ? rest.substr(0, comma) : rest;
                if ((c < 2 && comma == std::string::npos) || !parseNumber(part, v.number[c]))
                    throw UsageError(describe(info) + ": " + quoted(text) + " is not a colour r,g,b");
                if (c < 2) rest = rest.substr(comma + 1);
            }
            return v;
        }
        case ParamKind::Other:
            break;
    }
    throw UsageError(describe(info) + " has no value to set");
}

std::pair<std::string, std::string> splitAssignment(const std::string& text) {
    // Only the first '=' separates, so "a=b=c" gives the name "a" and the value "b=c". An empty
    // value is let through here.
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) throw UsageError("expected name=value, got " + quoted(text));
    return {trim(text.substr(0, eq)), trim(text.substr(eq + 1))};
}

namespace {

// The value part of a preset line, its comment dropped. A '#' starts a comment at
// the start of the value or after a space or tab; elsewhere it is part of the
// value ("Look#2"). A value in double quotes is taken as written between them, '#'
// and all, and only a comment may follow it.
std::string presetValue(const std::string& text) {
    const std::string t = trim(text);
    if (!t.empty() && t[0] == '"') {
        // For a value of "a # b" in quotes followed by # note, close is the second quote, after is
        // the comment, and a # b is returned with its inner spaces untrimmed.
        const size_t close = t.find('"', 1);
        const std::string after = close == std::string::npos ? "" : trim(t.substr(close + 1));
        if (close == std::string::npos || (!after.empty() && after[0] != '#'))
            throw UsageError("a quoted value must end with '\"' and have nothing but a comment after it");
        return t.substr(1, close - 1);
    }
    // In Look#2 # note the first '#' follows a 'k' and is kept; the second follows a space, so
    // Look#2 remains.
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == '#' && (i == 0 || t[i - 1] == ' ' || t[i - 1] == '\t')) return trim(t.substr(0, i));
    return t;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> readPresetFile(const std::string& path, std::vector<int>* lines) {
    // A folder opens as a stream that reads nothing, and a device may never end.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status))
        throw UsageError("cannot read preset file \"" + path + "\": " + std::strerror(ENOENT));
    if (!std::filesystem::is_regular_file(status))
        throw UsageError("preset file \"" + path + "\" is not a regular file");
    // Binary mode leaves the carriage return of a Windows line ending in place on every platform;
    // trim removes it.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw UsageError("cannot read preset file \"" + path + "\": " + std::strerror(errno));
    std::vector<std::pair<std::string, std::string>> values;
    if (lines) lines->clear();
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Editors on Windows begin a UTF-8 file with a byte-order mark.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        const std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        try {
            auto [name, value] = splitAssignment(t);
            // Repeated names are all kept, in file order.
            values.emplace_back(name, presetValue(value));
            // Added only after the value was accepted, so (*lines)[i] belongs to values[i]. If a
            // later line throws, the caller's list holds the lines before it.
            if (lines) lines->push_back(number);
        } catch (const UsageError& e) {
            // The inner functions know neither file nor line, so both are put in front of their
            // message here.
            throw UsageError(path + ":" + std::to_string(number) + ": " + e.what());
        }
    }
    // The loop ends on a read error just as at the end of the file; without this test a partly
    // read preset would pass as complete.
    if (in.bad()) throw UsageError("cannot read preset file \"" + path + "\": " + std::strerror(errno));
    return values;
}

}  // namespace kh::cli
