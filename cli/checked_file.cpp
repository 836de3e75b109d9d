#include "cli/checked_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace kh::cli {

CheckedFile::CheckedFile(const std::string& path, bool create) : IOProxy(path, Write) {
    // O_EXCL makes an existing file an error instead of overwriting it; without `create` nothing
    // is truncated.
    fd_ = ::open(path.c_str(), create ? O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC : O_RDWR | O_CLOEXEC, 0666);
    if (fd_ < 0) throw std::runtime_error(std::strerror(errno));
}

CheckedFile::~CheckedFile() {
    // Reached with an open descriptor only when finish() was not called, as after an exception.
    if (fd_ >= 0) ::close(fd_);
}

void CheckedFile::fail(int error) {
    // Later errors are dropped, and EIO replaces 0 because 0 in error_ means no failure.
    if (error_ == 0) error_ = error != 0 ? error : EIO;
}

std::string CheckedFile::reason() const { return error_ != 0 ? std::strerror(error_) : ""; }

bool CheckedFile::seek(int64_t offset) {
    if (offset < 0) return false;
    m_pos = offset;
    return true;
}

size_t CheckedFile::read(void* buf, size_t size) {
    const size_t n = pread(buf, size, m_pos);
    m_pos += static_cast<int64_t>(n);
    return n;
}

size_t CheckedFile::write(const void* buf, size_t size) {
    pwrite(buf, size, m_pos);
    // Moves by the full size even after a failure, to agree with the count returned.
    m_pos += static_cast<int64_t>(size);
    return size;
}

size_t CheckedFile::pread(void* buf, size_t size, int64_t offset) {
    size_t done = 0;
    while (fd_ >= 0 && done < size) {
        const ssize_t n = ::pread(fd_, static_cast<char*>(buf) + done, size - done, offset + static_cast<int64_t>(done));
        if (n < 0 && errno == EINTR) continue;
        // End of file and a read error both end in a short count; neither sets error_.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

size_t CheckedFile::pwrite(const void* buf, size_t size, int64_t offset) {
    size_t done = 0;
    while (!failed() && fd_ >= 0 && done < size) {
        // A partial write continues where it stopped: if 60 of 100 bytes go out, the next call
        // writes 40 at offset + 60.
        const ssize_t n = ::pwrite(fd_, static_cast<const char*>(buf) + done, size - done,
                                   offset + static_cast<int64_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(n < 0 ? errno : ENOSPC);  // a write of nothing is a full disk by another name
            break;
        }
        done += static_cast<size_t>(n);
    }
    return size;  // see the class comment: the caller learns of a failure from failed()
}

size_t CheckedFile::size() const {
    struct stat st {};
    return fd_ >= 0 && fstat(fd_, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
}

bool CheckedFile::finish() {
    if (fd_ < 0) return !failed();
    // Some file systems report a full disk or a lost connection only when the data
    // reaches them; /dev/full and pipes cannot be synced, which is no failure.
    if (fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) fail(errno);
    if (::close(fd_) != 0) fail(errno);
    // Makes a second finish() return the same verdict and keeps the destructor from closing the
    // number again.
    fd_ = -1;
    return !failed();
}

namespace {

namespace fs = std::filesystem;

std::runtime_error cannotWrite(const std::string& path, const std::string& reason) {
    return std::runtime_error("cannot write \"" + path + "\": " + reason);
}

// What a node that is no regular file is, for messages.
std::string nodeKind(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "no regular file";
}

// /proc's links (/proc/self/fd/1, behind /dev/stdout) are not names of files but
// open files of a process: a pipe reads "pipe:[1234]", and a file opened for
// appending must be appended to, not replaced.
bool inProc(const fs::path& folder) {
    struct statfs fs {};
    return statfs(folder.empty() ? "." : folder.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// The longest file name `folder` takes.
size_t longestName(const fs::path& folder) {
    const long n = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return n > 0 ? static_cast<size_t>(n) : 255;
}

// At most `bytes` of `text`, not cut inside a UTF-8 character.
std::string utf8Prefix(const std::string& text, size_t bytes) {
    if (text.size() <= bytes) return text;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
    return text.substr(0, bytes);
}

// Waits for `fd` to take more bytes; false once `stop` is set.
bool waitWritable(int fd, const std::atomic<bool>* stop) {
    for (;;) {
        if (stop && stop->load()) return false;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 100) != 0) return true;  // ready, or an error the next write reports
    }
}

// Opens the node `path` for writing. A FIFO opened without blocking refuses
// until a reader has it open: until then it is tried again, so that Ctrl-C
// still ends the wait. A socket is connected to.
int openNode(const std::string& path, const std::string& node, const std::atomic<bool>* stop) {
    if (node == "a socket") {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path)
            throw cannotWrite(path, "it is a socket, and its name is too long to connect to");
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) throw cannotWrite(path, std::strerror(errno));
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            fcntl(fd, F_SETFL, O_NONBLOCK) == 0)
            return fd;
        const int error = errno;
        ::close(fd);
        throw cannotWrite(path, "it is a socket, and connecting to it failed: " + std::string(std::strerror(error)));
    }
    // A process's open file that is a regular file (/dev/stdout sent to a file) is
    // appended to, as the process's own writes would be.
    const int flags = O_WRONLY | O_CLOEXEC | O_NONBLOCK | (node == "a process's open file" ? O_APPEND : 0);
    for (;;) {
        const int fd = ::open(path.c_str(), flags);
        if (fd >= 0) return fd;
        if (errno == EINTR) continue;
        if (errno != ENXIO || node != "a FIFO") throw cannotWrite(path, std::strerror(errno));
        if (stop && stop->load()) throw Interrupted("interrupted: nothing written to \"" + path + "\"");
        ::usleep(20000);
    }
}

// Writes `bytes` into the node `path`, as they come: nothing to rename, nothing to remove.
void streamInto(const std::string& path, const std::string& node, const std::string& bytes,
                const std::atomic<bool>* stop) {
    const int fd = openNode(path, node, stop);
    const bool socket = node == "a socket";
    size_t done = 0;
    int error = 0;
    bool stopped = false;
    while (done < bytes.size() && error == 0) {
        if (stop && stop->load()) {
            stopped = true;
            break;
        }
        // In pieces of 1 MiB at most, so that a stop is seen between them.
        const size_t piece = std::min<size_t>(bytes.size() - done, size_t{1} << 20);
        // A socket whose reader has gone says so instead of ending the process.
        const ssize_t n = socket ? ::send(fd, bytes.data() + done, piece, MSG_NOSIGNAL)
                                 : ::write(fd, bytes.data() + done, piece);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            stopped = !waitWritable(fd, stop);
            if (stopped) break;
        } else if (n < 0 && errno != EINTR) {
            error = errno;
        } else if (n == 0) {
            error = ENOSPC;
        }
    }
    // A regular file behind /proc is flushed to the disk; a device or a pipe cannot be, which is no failure.
    if (error == 0 && !stopped && fsync(fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) error = errno;
    if (::close(fd) != 0 && error == 0 && !stopped) error = errno;
    if (stopped) throw Interrupted("interrupted: \"" + path + "\" (" + node + ") not written whole");
    if (error != 0) throw cannotWrite(path, std::strerror(error));
}

}  // namespace

OutputPlace placeOutput(const std::string& path) {
    if (path.empty()) throw cannotWrite(path, "a file name is needed");
    // The links are followed one by one, as the system follows them, to the name
    // they end at: that is the file to replace, and the temporary goes beside it.
    fs::path at(path);
    struct stat st {};
    bool exists = false;
    for (int links = 0;; ++links) {
        if (lstat(at.c_str(), &st) != 0) {
            if (errno != ENOENT) throw cannotWrite(path, std::strerror(errno));
            break;
        }
        exists = true;
        if (!S_ISLNK(st.st_mode)) break;
        if (inProc(at.parent_path())) {
            if (stat(path.c_str(), &st) != 0) throw cannotWrite(path, std::strerror(errno));
            if (S_ISDIR(st.st_mode)) throw cannotWrite(path, "it is a folder");
            return OutputPlace{path, S_ISREG(st.st_mode) ? "a process's open file" : nodeKind(st.st_mode)};
        }
        if (links == 40) throw cannotWrite(path, std::strerror(ELOOP));
        std::error_code ec;
        const fs::path to = fs::read_symlink(at, ec);
        if (ec) throw cannotWrite(path, ec.message());
        at = to.is_absolute() ? to : at.parent_path() / to;
        exists = false;
    }
    if (exists && S_ISDIR(st.st_mode)) throw cannotWrite(path, "it is a folder");
    if (at.filename().empty() || at.filename() == "." || at.filename() == "..")
        throw cannotWrite(path, "that names a folder; a file name is needed");
    if (!exists || S_ISREG(st.st_mode)) return OutputPlace{at, ""};
    return OutputPlace{at, nodeKind(st.st_mode)};
}

fs::path temporaryFor(const fs::path& target) {
    const std::string extension = target.extension().string();
    std::string tail = ".tmp" + std::to_string(getpid()) + extension;
    std::string stem = target.stem().string();
    const size_t longest = longestName(target.parent_path());
    if (1 + stem.size() + tail.size() > longest) {
        // An extension this long names no format a writer knows.
        if (1 + tail.size() > longest) tail = ".tmp" + std::to_string(getpid());
        stem = utf8Prefix(stem, longest - std::min(longest, 1 + tail.size()));
    }
    return target.parent_path() / ("." + stem + tail);
}

void writeWholeFile(const std::string& path, const std::string& bytes, const std::atomic<bool>* stop) {
    const OutputPlace place = placeOutput(path);
    if (!place.node.empty()) {
        streamInto(path, place.node, bytes, stop);
        return;
    }
    const fs::path temp = temporaryFor(place.file);
    std::error_code ec;
    fs::remove(temp, ec);  // left by a killed run that had this process number
    std::string reason;
    bool stopped = false;
    try {
        CheckedFile file(temp.string());
        // In pieces, so that a stop is seen within a large file.
        constexpr size_t kPiece = size_t{1} << 22;
        for (size_t done = 0; done < bytes.size() && !file.failed() && !stopped; done += kPiece) {
            stopped = stop && stop->load();
            if (!stopped) file.write(bytes.data() + done, std::min(kPiece, bytes.size() - done));
        }
        if (!file.finish()) reason = file.reason();
    } catch (const std::exception& e) {
        reason = e.what();
    }
    stopped = stopped || (stop && stop->load());
    if (reason.empty() && !stopped) {
        fs::rename(temp, place.file, ec);
        if (ec) reason = ec.message();
    }
    if (stopped || !reason.empty()) {
        fs::remove(temp, ec);
        if (stopped) throw Interrupted("interrupted: \"" + path + "\" not written");
        throw cannotWrite(path, reason);
    }
}

}  // namespace kh::cli
