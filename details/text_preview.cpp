#include "text_preview.h"

#include <unistd.h>

#include <QStringDecoder>
#include <algorithm>
#include <cerrno>

#include "platform/path_at.h"
#include "platform/regular_file.h"
#include "platform/unique_fd.h"

namespace {

constexpr qint64 kChunkBytes = qint64(64) * 1024;
constexpr int kCtrlZ = 0x1A;
// U+2400 SYMBOL FOR NULL: a zero character shown where it stands.
constexpr QChar kNulSymbol(0x2400);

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

// An invalid descriptor for a file that is not to be read.
UniqueFd OpenForPreview(const QByteArray& nativePath) {
    // A NUL byte would cut the path short and name another file.
    if (nativePath.contains('\0')) ThrowForErrno(ENOENT);
    const PathAt at(nativePath);
    if (!at.ok()) ThrowForErrno(at.error());
    // A file of a pseudo file system is made as it is read: its reading can
    // take something away or never end.
    regular_file::Opened file =
        regular_file::Open(at.dir(), at.name(), {.refusePseudoFiles = true});
    if (file.error != 0) ThrowForErrno(file.error);
    return std::move(file.fd);
}

// The file's lines, its bytes fetched in chunks as the lines need them, up to
// kPreviewMaxBytes; the end of that budget counts as the end of the file.
class LineSource {
  public:
    explicit LineSource(int fd) : fd_(fd) {
        const int first = Peek(0);
        const int second = Peek(1);
        if (first == 0xFF && second == 0xFE) encoding_ = Encoding::Utf16LE;
        if (first == 0xFE && second == 0xFF) encoding_ = Encoding::Utf16BE;
        if (encoding_ != Encoding::Utf8) pos_ = 2;
    }

    bool AtEnd() {
        const int unit = UnitAt(pos_);
        return unit < 0 || unit == kCtrlZ;
    }

    QString ReadLine() {
        const qsizetype width = encoding_ == Encoding::Utf8 ? 1 : 2;
        qsizetype end = pos_;
        int unit = UnitAt(end);
        while (unit >= 0 && unit != '\n' && unit != '\r' && unit != kCtrlZ)
            unit = UnitAt(end += width);
        QString line = Decode(buffer_.mid(pos_, end - pos_));
        pos_ = end;
        if (unit == '\r') {
            pos_ += width;
            if (UnitAt(pos_) == '\n') pos_ += width;
        } else if (unit == '\n') {
            pos_ += width;
        }
        return line;
    }

  private:
    enum class Encoding { Utf8, Utf16LE, Utf16BE };

    // A lone last byte of UTF-16 text: a unit that ends no line.
    static constexpr int kIncompleteUnit = 0x10000;

    // The code unit that starts at byte `index`, or -1 past what may be read.
    int UnitAt(qsizetype index) {
        const int first = Peek(index);
        if (first < 0 || encoding_ == Encoding::Utf8) return first;
        const int second = Peek(index + 1);
        if (second < 0) return kIncompleteUnit;
        return encoding_ == Encoding::Utf16LE ? first | second << 8 : first << 8 | second;
    }

    QString Decode(const QByteArray& bytes) const {
        QString text = encoding_ == Encoding::Utf8 ? QString::fromUtf8(bytes) : FromUtf16(bytes);
        text.replace(QChar(0), kNulSymbol);
        return text;
    }

    // A half of a surrogate pair without its other half, and a lone last
    // byte, become U+FFFD.
    QString FromUtf16(const QByteArray& bytes) const {
        QString text;
        text.reserve(bytes.size() / 2 + 1);
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
            const auto first = static_cast<unsigned char>(bytes[i]);
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            text.append(
                QChar(encoding_ == Encoding::Utf16LE ? first | second << 8 : first << 8 | second));
        }
        if (bytes.size() % 2 != 0) text.append(QChar::ReplacementCharacter);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                ++i;
            } else if (text[i].isSurrogate()) {
                text[i] = QChar::ReplacementCharacter;
            }
        }
        return text;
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
    qsizetype pos_ = 0;  // byte index of the next line
    bool exhausted_ = false;
    Encoding encoding_ = Encoding::Utf8;
};

}  // namespace

bool ReadPreviewLines(const QByteArray& nativePath,
                      const std::function<void(const QString&)>& appendLine) {
    const UniqueFd file = OpenForPreview(nativePath);
    if (!file.valid()) return false;
    LineSource source(file.get());
    for (int count = 0; count < kPreviewMaxLines && !source.AtEnd(); ++count) {
        appendLine(source.ReadLine());
    }
    return true;
}
