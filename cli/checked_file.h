// A new file written through OpenImageIO's I/O proxy, every byte of it checked.
#pragma once

#include <OpenImageIO/filesystem.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace kh::cli {

// Writers of several formats ignore a short write (PNG, GIF, BMP, TGA) and libjpeg
// ends the process on one, so this proxy reports every write as complete, keeps
// the first failure and writes nothing after it. The caller asks failed() as it
// goes and finish() at the end: only then is the file known to be whole.
class CheckedFile final : public OIIO::Filesystem::IOProxy {
public:
    // Creates `path`, which must not exist yet (or opens an existing one such as a
    // device when `create` is false); throws std::runtime_error with the reason.
    explicit CheckedFile(const std::string& path, bool create = true);
    ~CheckedFile() override;
    CheckedFile(const CheckedFile&) = delete;
    CheckedFile& operator=(const CheckedFile&) = delete;

    const char* proxytype() const override { return "checked-file"; }
    // A writer's close ends nothing here: finish() syncs and closes, and says whether it worked.
    void close() override {}
    bool seek(int64_t offset) override;
    size_t read(void* buf, size_t size) override;
    size_t write(const void* buf, size_t size) override;
    size_t pread(void* buf, size_t size, int64_t offset) override;
    size_t pwrite(const void* buf, size_t size, int64_t offset) override;
    size_t size() const override;

    bool failed() const { return error_ != 0; }
    // The first failure, as the system words it ("No space left on device").
    std::string reason() const;
    // Flushes to the disk and closes; false when that or any write before it failed.
    bool finish();

private:
    void fail(int error);

    int fd_ = -1;
    int error_ = 0;
};

// Thrown when a write is stopped by the interrupt flag; the file is not left behind.
class Interrupted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where an output named `path` goes. A file, or a name not taken yet, is replaced
// whole: written under temporaryFor(file) and renamed over `file`, which is the
// name itself or, for a symbolic link, where its links end (the links stay). Any
// other node (a device, a FIFO, a socket, or a process's open file reached
// through /proc such as /dev/stdout) is never replaced: it can only be written
// into, and `node` says what it is.
struct OutputPlace {
    std::filesystem::path file;
    std::string node;  // "" for a file; else "a FIFO", "a character device", "a process's open file", ...
};

// Throws std::runtime_error "cannot write "path": reason" for an empty name, a
// folder, a name ending in '/', a loop of links, or a path that cannot be looked at.
OutputPlace placeOutput(const std::string& path);

// The name a new `target` is written under until it is whole: hidden beside
// it, with this process's number and the target's extension (writers choose
// their format by it). The stem is shortened where the whole would be longer
// than the folder's longest name, so that a temporary fits wherever its target
// does.
std::filesystem::path temporaryFor(const std::filesystem::path& target);

// Writes `bytes` as the output `path`: a file through a CheckedFile under
// temporaryFor's name, then renamed, so that a failed write leaves no part file
// and any old file of that name stays; a node (see OutputPlace) is written into
// as a stream. Throws std::runtime_error "cannot write "path": reason", and
// Interrupted when `*stop` is set before the end (no file is left; a stream
// has had part of the bytes).
void writeWholeFile(const std::string& path, const std::string& bytes, const std::atomic<bool>* stop = nullptr);

}  // namespace kh::cli
