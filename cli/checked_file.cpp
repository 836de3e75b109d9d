/*
 * Writes a file through a POSIX descriptor and stores the first error instead of returning it from
 * each write. Sequential reads and writes go through pread and pwrite at m_pos, so the
 * descriptor's own offset plays no part. After a failure pwrite skips its loop, and finish()
 * syncs, closes and gives the verdict. writeWholeFile puts these together: temporary file, finish,
 * then rename over the target.
 */
#include "cli/checked_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::filesystem::path temporaryFor(const std::filesystem::path& target) {
    // For "out/a.exr" and process 42 this gives "out/.a.tmp42.exr"; sharing the folder lets rename
    // replace the target in one step.
    return target.parent_path() /
           ("." + target.stem().string() + ".tmp" + std::to_string(getpid()) + target.extension().string());
}

void writeWholeFile(const std::string& path, const std::string& bytes) {
    const std::filesystem::path target(path), temp = temporaryFor(target);
    std::error_code ec;
    std::filesystem::remove(temp, ec);  // left by a killed run that had this process number
    std::string reason;
    try {
        CheckedFile file(temp.string());
        file.write(bytes.data(), bytes.size());
        if (!file.finish()) reason = file.reason();
    } catch (const std::exception& e) {
        reason = e.what();
    }
    if (reason.empty()) {
        std::filesystem::rename(temp, target, ec);
        if (ec) reason = ec.message();
    }
    if (!reason.empty()) {
        // Reuses ec, which is why the rename's message was copied into reason first.
        std::filesystem::remove(temp, ec);
        throw std::runtime_error("cannot write \"" + path + "\": " + reason);
    }
}

}  // namespace kh::cli
