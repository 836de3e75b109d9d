#include "cli/values.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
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
    return *end == '\0' && errno == 0 && std::isfinite(out);
}

std::string formatNumber(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

std::string describe(const ParamInfo& info) { return "parameter " + info.name + " (\"" + info.label + "\")"; }

}  // namespace

ParamValue parseValue(const ParamInfo& info, const std::string& text) {
    ParamValue v;
    v.kind = info.kind;
    switch (info.kind) {
        case ParamKind::Double:
            if (!parseNumber(text, v.number[0]))
                throw UsageError(describe(info) + ": \"" + text + "\" is not a number");
            if (v.number[0] < info.min || v.number[0] > info.max)
                throw UsageError(describe(info) + ": " + text + " is out of range; valid range " +
                                 formatNumber(info.min) + " to " + formatNumber(info.max));
            return v;
        case ParamKind::Boolean:
            if (text == "on" || text == "true" || text == "1") {
                v.flag = true;
            } else if (text == "off" || text == "false" || text == "0") {
                v.flag = false;
            } else {
                throw UsageError(describe(info) + ": \"" + text + "\" is not one of on, off, true, false, 1, 0");
            }
            return v;
        case ParamKind::Choice: {
            for (size_t i = 0; i < info.options.size(); ++i)
                if (info.options[i] == text) {
                    v.index = static_cast<int>(i);
                    return v;
                }
            double index = 0.0;
            if (parseNumber(text, index) && index == std::floor(index) && index >= 0 &&
                index < static_cast<double>(info.options.size())) {
                v.index = static_cast<int>(index);
                return v;
            }
            std::string list;
            for (size_t i = 0; i < info.options.size(); ++i)
                list += "\n  " + std::to_string(i) + "  " + info.options[i];
            throw UsageError(describe(info) + ": unknown option \"" + text + "\"; valid options:" + list);
        }
        case ParamKind::RGB: {
            std::string rest = text;
            for (int c = 0; c < 3; ++c) {
                const size_t comma = rest.find(',');
                const std::string part = c < 2 ? rest.substr(0, comma) : rest;
                if ((c < 2 && comma == std::string::npos) || !parseNumber(part, v.number[c]))
                    throw UsageError(describe(info) + ": \"" + text + "\" is not a colour r,g,b");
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
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) throw UsageError("expected name=value, got \"" + text + "\"");
    return {trim(text.substr(0, eq)), trim(text.substr(eq + 1))};
}

std::vector<std::pair<std::string, std::string>> readPresetFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw UsageError("cannot read preset file \"" + path + "\"");
    std::vector<std::pair<std::string, std::string>> values;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        try {
            values.push_back(splitAssignment(t));
        } catch (const UsageError& e) {
            throw UsageError(path + ":" + std::to_string(number) + ": " + e.what());
        }
    }
    return values;
}

}  // namespace kh::cli
