/*
 * Drives one instance of the plug-in over pictures held in memory. Renderer opens the bundle, sets
 * parameters and renders a window of a frame, passing on after each step what the plug-in said.
 * StreamedRender builds on it for large frames: the picture writer asks for rows from the top
 * down, and each request renders the next band if needed and gives back the memory of rows already
 * written.
 */
#include "cli/render.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <sstream>

#include "cli/param_text.h"

namespace kh::cli {

namespace {

// Stream formatting drops trailing zeros, so 65.0 prints as "65" and 0.5 as "0.5".
std::string number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// The texts of `messages`, one after the other.
std::string texts(const std::vector<host::Message>& messages) {
    std::string all;
    for (const host::Message& m : messages)
        if (!m.text.empty()) all += (all.empty() ? "" : "; ") + m.text;
    return all;
}

}  // namespace

Renderer::Renderer(const std::string& bundle, std::optional<unsigned> cpus, const std::atomic<bool>* abort,
                   std::ostream* log)
    : log_(log) {
    // The options are set before the bundle is opened, so they already hold while the plug-in
    // loads.
    if (cpus) host_.options().cpus = *cpus;
    host_.options().abortFlag = abort;
    try {
        plugin_ = host_.open(bundle);
        instance_ = plugin_->createInstance(kOfxImageEffectContextFilter);
    } catch (const host::Error& e) {
        // The plug-in's own messages often explain a failed load. They are joined to the error,
        // whose status is kept; without any, the error goes on as it was.
        const std::string said = texts(takeMessages());
        if (said.empty()) throw;
        throw host::Error(std::string(e.what()) + ": " + said, e.status());
    }
    relay(takeMessages());
}

// Empties the host's list as it reads it, so a message is reported once and is not blamed on a
// later step.
std::vector<host::Message> Renderer::takeMessages() {
    std::vector<host::Message> messages = host_.messages();
    host_.clearMessages();
    return messages;
}

void Renderer::relay(const std::vector<host::Message>& messages) {
    if (!log_) return;
    for (const host::Message& m : messages) {
        const char* kind = m.type == kOfxMessageError || m.type == kOfxMessageFatal ? "reports an error"
                           : m.type == kOfxMessageWarning                           ? "warns"
                                                                                     : "says";
        *log_ << "kestrelhue-render: the plug-in " << kind << ": " << m.text << "\n";
    }
}

Renderer::~Renderer() = default;

ParamInfo Renderer::describe(const std::string& name) const { return describeParam(*instance_, name); }

void Renderer::set(const std::string& name, const std::string& text) { setParam(*instance_, name, text); }

void Renderer::setIndex(const std::string& name, int index) { instance_->setValue(name, static_cast<double>(index)); }

std::vector<double> Renderer::value(const std::string& name) const { return instance_->value(name); }

// The effect may name another clip or another time as its result. Only the source at this very
// frame lets the caller write the source itself; anything else is rendered.
bool Renderer::passesThrough(const Picture& source, int frame) {
    const OfxRectI bounds{0, 0, source.width, source.height};
    const host::Identity identity = instance_->isIdentity(frame, bounds);
    relay(takeMessages());
    return identity.identity && identity.clip == kOfxImageEffectSimpleSourceClipName && identity.time == frame;
}

// Renders only the window, in the effect's coordinates, into an output that may cover the whole
// frame. Throws if the plug-in reports failure.
void Renderer::renderWindow(const Picture& source, int frame, host::Image& output, const OfxRectI& window) {
    host::RenderRequest request;
    request.time = frame;
    request.source = const_cast<host::Image*>(&source.image);  // the host hands it to the effect read-only
    request.output = &output;
    request.window = window;
    const OfxStatus status = instance_->render(request);
    const std::vector<host::Message> posted = takeMessages();
    // The effect's own words say why where it gave them; the status says little.
    if (status != kOfxStatOK) {
        const std::string said = texts(posted);
        throw std::runtime_error("the plug-in failed to render: " + (said.empty() ? host::statusName(status) : said));
    }
    relay(posted);
}

namespace {

// The output's file details and alpha state: the effect's output holds its
// colour as the source did.
void describeOutput(Picture& output, const Picture& source) {
    output.keepFileDetails(source);
    output.image.premultiplication = source.image.premultiplication;
}

// Rows rendered at a time: enough for every CPU to take several, and for the
// neighbourhood stages' pre-pass around a band to stay a small part of it.
constexpr int kRenderBand = 256;

size_t pageSize() {
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<size_t>(page) : 4096;
}

}  // namespace

// No value means the effect changes nothing, and the caller should use the source as it is.
std::optional<Picture> Renderer::render(const Picture& source, int frame) {
    if (passesThrough(source, frame)) return std::nullopt;
    Picture output(source.width, source.height, source.fileChannels);
    describeOutput(output, source);
    renderWindow(source, frame, output.image, OfxRectI{0, 0, source.width, source.height});
    return output;
}

StreamedRender::StreamedRender(Renderer& renderer, const Picture& source, int frame, Display display)
    : renderer_(renderer),
      source_(source),
      frame_(frame),
      display_(display),
      output_(OfxRectI{0, 0, 0, 0}) {
    layout_.width = source.width;
    layout_.height = source.height;
    layout_.fileChannels = source.fileChannels;
    describeOutput(layout_, source);
    // Pages of an anonymous mapping are taken when first written, so the frame
    // costs only the bands in hand.
    bytes_ = static_cast<size_t>(source.width) * static_cast<size_t>(source.height) * 4 * sizeof(float);
    // An empty picture skips the mapping, since mmap refuses a length of 0, and the null pointer
    // then tells the destructor that there is nothing to unmap.
    void* map = bytes_ ? mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)
                       : nullptr;
    if (map == MAP_FAILED)
        throw std::runtime_error("not enough memory to render (" + std::to_string(source.width) + " x " +
                                 std::to_string(source.height) + "): " + std::strerror(errno));
    pixels_ = static_cast<float*>(map);
    // Top-down, as every picture: file row 0 is the effect's top row.
    output_ = host::Image::over(OfxRectI{0, 0, source.width, source.height}, pixels_, host::RowOrder::TopDown);
    output_.premultiplication = layout_.image.premultiplication;
}

StreamedRender::~StreamedRender() {
    if (pixels_) munmap(pixels_, bytes_);
}

// Requests must go down the picture. Rows above y may have lost their memory and would read as
// zeros, as they are not rendered twice; for the same reason an earlier pointer is good only until
// a later request moves past its rows.
const float* StreamedRender::rows(int y, int count) {
    const size_t rowFloats = static_cast<size_t>(layout_.width) * 4;
    // What the writer had before is written: its whole pages go back.
    const size_t done = (static_cast<size_t>(y) * rowFloats * sizeof(float)) / pageSize() * pageSize();
    // Rounded down to whole pages, since the last page may also hold the start of row y. At 1000
    // pixels wide a row is 16000 bytes, so y = 100 gives 1600000 bytes, of which 390 pages of 4096
    // are released.
    if (done > released_) {
        madvise(reinterpret_cast<char*>(pixels_) + released_, done - released_, MADV_DONTNEED);
        released_ = done;
    }
    const int h = layout_.height;
    const int end = std::min(h, y + count);
    if (end > rendered_) {
        // Starts after what is already rendered and makes at least a full band. With 1080 rows, a
        // request for rows 0 to 15 renders 0 to 255, the effect's rows 824 to 1079; a later one
        // for 240 to 271 renders 256 to 511.
        const int first = std::max(rendered_, y);
        const int last = std::min(h, std::max(end, first + kRenderBand));
        // File rows [first, last) are the effect's rows [h - last, h - first).
        renderer_.renderWindow(source_, frame_, output_, OfxRectI{0, h - last, layout_.width, h - first});
        // Covers just the new rows, because a second pass would apply the display transform twice.
        applyDisplay(pixels_ + static_cast<size_t>(first) * rowFloats, layout_.width, last - first,
                     layout_.image.premultiplication == kOfxImagePreMultiplied, display_);
        rendered_ = last;
    }
    return pixels_ + static_cast<size_t>(y) * rowFloats;
}

void Renderer::printPage(std::ostream& out) const {
    for (const host::ParamInfo& p : instance_->parameters()) {
        if (p.kind == "page") continue;
        if (p.kind == "group") {
            out << "\n" << p.label << "\n";
            continue;
        }
        out << "  " << std::left << std::setw(34) << p.label << " " << std::setw(22) << p.name << " " << p.kind;
        if (p.kind == "double") {
            out << "  default " << number(p.defaults.at(0)) << ", range " << number(p.min.at(0)) << " to "
                << number(p.max.at(0));
        } else if (p.kind == "boolean") {
            out << "  default " << (p.defaults.at(0) != 0 ? "on" : "off");
        } else if (p.kind == "rgb") {
            out << "  default " << number(p.defaults.at(0)) << "," << number(p.defaults.at(1)) << ","
                << number(p.defaults.at(2));
        } else if (p.kind == "choice") {
            const size_t d = static_cast<size_t>(p.defaults.at(0));
            // A default index beyond the options is printed as the bare number.
            out << "  default " << (d < p.options.size() ? "\"" + p.options[d] + "\"" : number(p.defaults[0]));
            for (size_t i = 0; i < p.options.size(); ++i) out << "\n      " << std::setw(3) << i << " " << p.options[i];
        }
        out << "\n";
    }
}

}  // namespace kh::cli
