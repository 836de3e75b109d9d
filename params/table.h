// The parameter page as plain data: one row per parameter, one table per group.
// The rows are what hosts store in their projects (script name, kind, option
// order), so a row may gain a hint or a range but never a new name or kind.
#pragma once

#include <cstddef>
#include <cstdint>

enum class ParamKind { Choice, Boolean, Double, Colour };

// One option of a choice: its position in the list must equal `value`.
struct ParamOption {
    int32_t value;
    const char* text;
};

struct ParamRow {
    ParamKind kind;
    const char* name;
    const char* label;
    double defaults[3];  // choice index, boolean 0/1, double value, or red, green, blue
    double min, max, step;  // doubles only; the display range equals the range
    const ParamOption* options;
    size_t optionCount;
    const char* hint;  // nullptr: no hint is set
};

struct GroupRow {
    const char* name;
    const char* label;
    bool open;
    const ParamRow* members;
    size_t memberCount;
};

struct ButtonRow {
    const char* name;
    const char* label;
    const char* shortLabel;
    const char* longLabel;
    const char* hint;
    const char* pngIcon;
};

// Row builders, so that each table reads like the page it describes.
template <size_t N>
constexpr ParamRow choiceParam(const char* name, const char* label, const ParamOption (&options)[N], int32_t index,
                                const char* hint = nullptr) {
    return ParamRow{ParamKind::Choice, name, label, {double(index), 0, 0}, 0, 0, 0, options, N, hint};
}

constexpr ParamRow booleanParam(const char* name, const char* label, bool on) {
    return ParamRow{ParamKind::Boolean, name, label, {on ? 1.0 : 0.0, 0, 0}, 0, 0, 0, nullptr, 0, nullptr};
}

constexpr ParamRow doubleParam(const char* name, const char* label, double value, double min, double max, double step,
                                const char* hint = nullptr) {
    return ParamRow{ParamKind::Double, name, label, {value, 0, 0}, min, max, step, nullptr, 0, hint};
}

constexpr ParamRow colourParam(const char* name, const char* label, double red, double green, double blue) {
    return ParamRow{ParamKind::Colour, name, label, {red, green, blue}, 0, 0, 0, nullptr, 0, nullptr};
}

template <size_t N>
constexpr GroupRow groupOf(const char* name, const char* label, bool open, const ParamRow (&members)[N]) {
    return GroupRow{name, label, open, members, N};
}

// True when every option stands at the position its value names and the list
// has exactly `count` entries: a reordered list would silently remap every
// stored project.
template <size_t N>
constexpr bool optionsInOrder(const ParamOption (&options)[N], int32_t count) {
    if (static_cast<int32_t>(N) != count) return false;
    for (size_t i = 0; i < N; ++i)
        if (options[i].value != static_cast<int32_t>(i)) return false;
    return true;
}

// The page "Controls": the about button first, then the groups in page order.
extern const ButtonRow kAboutButton;
extern const GroupRow kParameterGroups[];
extern const size_t kParameterGroupCount;
