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
    // `*abort` is true the host asks the plug-in to stop at its next row. What the
    // effect posts through the message suite is printed on `*log`, a line each,
    // or, when its action fails, is the reason given.
    Renderer(const std::string& bundle, std::optional<unsigned> cpus, const std::atomic<bool>* abort,
             std::ostream* log = nullptr);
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

    // The host's first question: whether the effect hands `source` back
    // unchanged at time `frame` (bypass, no amount).
    bool passesThrough(const Picture& source, int frame);
    // Renders `window` (effect coordinates) of `source` at time `frame` into
    // `output`, an image of the source's bounds.
    void renderWindow(const Picture& source, int frame, host::Image& output, const OfxRectI& window);

    // The page as a user reads it: groups in order, then their parameters.
    void printPage(std::ostream& out) const;

private:
    // The messages posted since the last call, taken off the host's list.
    std::vector<host::Message> takeMessages();
    // Prints them on the log.
    void relay(const std::vector<host::Message>& messages);

    std::ostream* log_;
    host::Host host_;
    std::unique_ptr<host::Plugin> plugin_;
    std::unique_ptr<host::Instance> instance_;
};

// A rendered picture made band by band as its writer asks for the rows, so
// that only the rows in hand are held, not a second frame: the output image
// spans the whole frame, as the effect requires, but its memory is taken only
// where a band is rendered and given back once the writer has it.
class StreamedRender {
public:
    // `display` is applied to each band after the effect, as to a whole picture.
    StreamedRender(Renderer& renderer, const Picture& source, int frame, Display display);
    ~StreamedRender();
    StreamedRender(const StreamedRender&) = delete;
    StreamedRender& operator=(const StreamedRender&) = delete;

    // The output's sizes, alpha state and file details, without pixels.
    const Picture& layout() const { return layout_; }
    // `count` rows from row `y` (the top row is 0) on; rows are asked for in order.
    const float* rows(int y, int count);

private:
    Renderer& renderer_;
    const Picture& source_;
    int frame_;
    Display display_;
    Picture layout_;
    float* pixels_ = nullptr;
    size_t bytes_ = 0;
    host::Image output_;
    int rendered_ = 0;  // rows [0, rendered_) are rendered
    size_t released_ = 0;  // bytes from the start given back
};

}  // namespace kh::cli
