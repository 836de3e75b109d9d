// Setting the effect's parameters from text, against what the effect described:
// shared by the renderer and by programs that need no image library.
#pragma once

#include <string>

#include "cli/values.h"
#include "host/host.h"

namespace kh::cli {

// What the instance's effect described for `name`; UsageError for an unknown name.
ParamInfo describeParam(const host::Instance& instance, const std::string& name);

// Parses `text` for the parameter `name` and sets it; UsageError as parseValue.
void setParam(host::Instance& instance, const std::string& name, const std::string& text);

}  // namespace kh::cli
