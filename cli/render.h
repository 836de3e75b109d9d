// The plug-in as this program sees it: a bundle loaded by our OpenFX host, one
// instance, and frames rendered through it.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/image_io.h"
#include "cli/values.h"
#include "host/host.h"

namespace kh::cli {

class Renderer {
public:
    // Loads the bundle; `cpus` is what the host offers (all by default). While
    // `*abort` is true the host asks the plug-in to stop at its next row.
    Renderer(const std::string& bundle, std::optional<unsigned> cpus, const std::atomic<bool>* abort);
    ~Renderer();

    // What the effect described for `name`; UsageError for an unknown name.
    ParamInfo describe(const std::string& name) const;
    // Checks `text` against the description and sets it; UsageError if it does not fit.
    void set(const std::string& name, const std::string& text);
    void setIndex(const std::string& name, int index);
    // The value as set now: one number, three for a colour; a choice's index, 0 or 1 for a boolean.
    std::vector<double> value(const std::string& name) const;

    // Renders `source` at time `frame` as a host does: it first asks whether the
    // effect passes the frame through unchanged (bypass, no amount) and then
    // renders nothing and returns nothing; otherwise it returns the rendered
    // picture, alpha as the plug-in writes it.
    std::optional<Picture> render(const Picture& source, int frame);

    // The page as a user reads it: groups in order, then their parameters.
    void printPage(std::ostream& out) const;

private:
    host::Host host_;
    std::unique_ptr<host::Plugin> plugin_;
    std::unique_ptr<host::Instance> instance_;
};

}  // namespace kh::cli
