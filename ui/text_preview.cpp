#include "text_preview.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/unique_fd.h"

namespace {

constexpr qint64 kChunkBytes = qint64(64) * 1024;
constexpr char kCtrlZ = 0x1A;

[[noreturn]] void ThrowForErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            throw PreviewError("File not found");
        case EACCES:
        case EPERM:
            throw PreviewError("Access denied");
        default:
            throw PreviewError(qt_error_string(error).toStdString());
    }
}

[[noreturn]] void ThrowNotRegular() { throw PreviewError("Not a regular file"); }

UniqueFd OpenRegularFile(const QByteArray& nativePath) {
    // A NUL byte would cut the path short and name another file.
    if (nativePath.contains('\0')) ThrowForErrno(ENOENT);
    struct stat info {};
    // Checked before opening: opening a FIFO waits for a writer, opening a
    // device may act on it.
    if (::stat(nativePath.constData(), &info) != 0) ThrowForErrno(errno);
    if (!S_ISREG(info.st_mode)) ThrowNotRegular();
    UniqueFd file(::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) ThrowForErrno(errno);
    // The entry may have been replaced between the two calls.
    if (::fstat(file.get(), &info) != 0) ThrowForErrno(errno);
    if (!S_ISREG(info.st_mode)) ThrowNotRegular();
    return file;
}

// The file's bytes, fetched in chunks as the lines need them, up to
// kPreviewMaxBytes; the end of that budget counts as the end of the file.
class LineSource {
  public:
    explicit LineSource(int fd) : fd_(fd) {}

    bool AtEnd() {
        const int byte = Peek(pos_);
        return byte < 0 || byte == kCtrlZ;
    }

    QByteArray ReadLine() {
        qsizetype end = pos_;
        int byte = Peek(end);
        while (byte >= 0 && byte != '\n' && byte != '\r' && byte != kCtrlZ) byte = Peek(++end);
        QByteArray line = buffer_.mid(pos_, end - pos_);
        pos_ = end;
        if (byte == '\r') {
            ++pos_;
            if (Peek(pos_) == '\n') ++pos_;
        } else if (byte == '\n') {
            ++pos_;
        }
        return line;
    }

  private:
    // The byte at `index` of the file, or -1 past what may be read.
    int Peek(qsizetype index) {
        while (index >= buffer_.size() && !exhausted_) Fill();
        return index < buffer_.size() ? static_cast<unsigned char>(buffer_[index]) : -1;
    }

    void Fill() {
        const qint64 want = std::min(kChunkBytes, kPreviewMaxBytes - buffer_.size());
        const qsizetype old = buffer_.size();
        buffer_.resize(old + want);
        ssize_t got = -1;
        do {
            got = ::read(fd_, buffer_.data() + old, size_t(want));
        } while (got < 0 && errno == EINTR);
        const int error = errno;
        buffer_.resize(old + std::max<ssize_t>(got, 0));
        if (got < 0) ThrowForErrno(error);
        if (got == 0 || buffer_.size() >= kPreviewMaxBytes) exhausted_ = true;
    }

    int fd_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    bool exhausted_ = false;
};

}  // namespace

void ReadPreviewLines(const QByteArray& nativePath,
                      const std::function<void(const QString&)>& appendLine) {
    const UniqueFd file = OpenRegularFile(nativePath);
    LineSource source(file.get());
    for (int count = 0; count < kPreviewMaxLines && !source.AtEnd(); ++count) {
        appendLine(QString::fromUtf8(source.ReadLine()));
    }
}
