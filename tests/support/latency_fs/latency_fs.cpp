// A read-only FUSE passthrough of one source directory that makes every
// metadata request wait, as on a busy disk or a network mount:
//
//   kelmora_latency_fs [--delay-ms=N] [--hold=REL|--hold-all --control=DIR] SOURCE MOUNTPOINT
//                      [FUSE options]
//
// Every getattr (which also answers each lookup), opendir and readdir sleeps
// N milliseconds (default 2) before it is served. Entries and attributes are
// never cached by the kernel (timeouts 0, no readdirplus, no directory or page
// cache), so each system call of a walker pays again. The loop is
// multithreaded: concurrent requests wait side by side.
//
// The hung mount: with --hold, a readdir of the directory REL (relative to
// SOURCE) blocks while the file DIR/hold exists, and creates DIR/reached when
// it starts to wait, so a controller knows the read is held. Removing
// DIR/hold releases it. A hold ends by itself after --max-hold-ms
// (default 60 000) and when the file system is unmounted, so a controller
// that dies cannot leave a thread stuck for good.
//
// The share whose server went away: with --hold-all, every request (lookup,
// attributes, open, listing, read, statfs) blocks in the same way while
// DIR/hold exists.

#define FUSE_USE_VERSION 35

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <fuse_lowlevel.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

struct Options {
    unsigned delayMs = 2;
    unsigned maxHoldMs = 60000;
    char* hold = nullptr;
    char* control = nullptr;
    int holdAll = 0;
};

struct State {
    int source = -1;  // O_PATH descriptor of the source directory
    std::chrono::milliseconds delay{2};
    std::chrono::milliseconds maxHold{60000};
    std::string heldPath;  // as FUSE names it: "/a/b"; empty without a hold
    bool holdAll = false;  // every request is held, not only heldPath's listing
    std::string holdFile;
    std::string reachedFile;
};

State& Fs() { return *static_cast<State*>(fuse_get_context()->private_data); }

void Wait() { std::this_thread::sleep_for(Fs().delay); }

void HoldWhileAsked(const char* path);

// Every request's start: the delay, then a hold of the whole share.
void Wait(const char* path) {
    Wait();
    if (Fs().holdAll) HoldWhileAsked(path);
}

// FUSE paths begin with "/"; the source is opened relative to its descriptor.
const char* Relative(const char* path) { return path[1] == '\0' ? "." : path + 1; }

bool Exists(const std::string& file) { return ::access(file.c_str(), F_OK) == 0; }

void HoldWhileAsked(const char* path) {
    State& fs = Fs();
    if (fs.holdFile.empty() || !Exists(fs.holdFile)) return;
    if (!fs.holdAll && fs.heldPath != path) return;
    const int marker = ::open(fs.reachedFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (marker >= 0) ::close(marker);
    fuse_session* session = fuse_get_session(fuse_get_context()->fuse);
    const auto end = std::chrono::steady_clock::now() + fs.maxHold;
    while (Exists(fs.holdFile) && !fuse_session_exited(session) &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void* Init(fuse_conn_info* conn, fuse_config* config) {
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->kernel_cache = 0;
    config->auto_cache = 0;
    config->direct_io = 1;
    // With readdirplus the kernel would learn the attributes with the listing.
    conn->want &= ~FUSE_CAP_READDIRPLUS;
    return fuse_get_context()->private_data;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info* file) {
    Wait(path);
    const int result = file != nullptr
                           ? ::fstat(static_cast<int>(file->fh), st)
                           : ::fstatat(Fs().source, Relative(path), st, AT_SYMLINK_NOFOLLOW);
    return result == 0 ? 0 : -errno;
}

int ReadLink(const char* path, char* buffer, std::size_t size) {
    if (Fs().holdAll) HoldWhileAsked(path);
    const ssize_t length = ::readlinkat(Fs().source, Relative(path), buffer, size - 1);
    if (length < 0) return -errno;
    buffer[length] = '\0';
    return 0;
}

int OpenDir(const char* path, fuse_file_info* file) {
    Wait(path);
    const int fd = ::openat(Fs().source, Relative(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -errno;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        const int error = errno;
        ::close(fd);
        return -error;
    }
    file->fh = reinterpret_cast<std::uintptr_t>(dir);
    file->cache_readdir = 0;
    file->keep_cache = 0;
    return 0;
}

// The whole listing in one call (offsets 0): libfuse keeps it for the
// kernel's further reads of the same open directory.
int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info* file,
            fuse_readdir_flags) {
    Wait();
    HoldWhileAsked(path);
    DIR* dir = reinterpret_cast<DIR*>(file->fh);
    ::rewinddir(dir);
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        st.st_ino = entry->d_ino;
        st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
    }
    return errno == 0 ? 0 : -errno;
}

int ReleaseDir(const char*, fuse_file_info* file) {
    ::closedir(reinterpret_cast<DIR*>(file->fh));
    return 0;
}

int Open(const char* path, fuse_file_info* file) {
    if (Fs().holdAll) HoldWhileAsked(path);
    if ((file->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    const int fd = ::openat(Fs().source, Relative(path), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -errno;
    file->fh = static_cast<std::uint64_t>(fd);
    file->keep_cache = 0;
    return 0;
}

int Read(const char* path, char* buffer, std::size_t size, off_t offset, fuse_file_info* file) {
    if (Fs().holdAll) HoldWhileAsked(path);
    const ssize_t length = ::pread(static_cast<int>(file->fh), buffer, size, offset);
    return length >= 0 ? static_cast<int>(length) : -errno;
}

int Release(const char*, fuse_file_info* file) {
    ::close(static_cast<int>(file->fh));
    return 0;
}

int StatFs(const char* path, struct statvfs* st) {
    if (Fs().holdAll) HoldWhileAsked(path);
    return ::fstatvfs(Fs().source, st) == 0 ? 0 : -errno;
}

#define LATENCY_OPTION(text, member) \
    { text, offsetof(Options, member), 1 }
const fuse_opt kOptionSpecs[] = {
    LATENCY_OPTION("--delay-ms=%u", delayMs), LATENCY_OPTION("--max-hold-ms=%u", maxHoldMs),
    LATENCY_OPTION("--hold=%s", hold),        LATENCY_OPTION("--control=%s", control),
    LATENCY_OPTION("--hold-all", holdAll),    FUSE_OPT_END};

// The first plain argument is the source; everything else goes on to FUSE.
int TakeSource(void* data, const char* argument, int key, fuse_args*) {
    auto* source = static_cast<std::string*>(data);
    if (key == FUSE_OPT_KEY_NONOPT && source->empty()) {
        *source = argument;
        return 0;
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    fuse_args args = FUSE_ARGS_INIT(argc, argv);
    Options options;
    if (fuse_opt_parse(&args, &options, kOptionSpecs, nullptr) != 0) return 2;
    std::string source;
    if (fuse_opt_parse(&args, &source, nullptr, TakeSource) != 0 || source.empty()) {
        std::fprintf(stderr,
                     "usage: kelmora_latency_fs [--delay-ms=N] [--max-hold-ms=N] "
                     "[--hold=REL|--hold-all --control=DIR] SOURCE MOUNTPOINT [FUSE options]\n");
        return 2;
    }
    const bool holds = options.hold != nullptr || options.holdAll != 0;
    if (holds != (options.control != nullptr) || (options.hold != nullptr && options.holdAll)) {
        std::fprintf(stderr,
                     "kelmora_latency_fs: --hold or --hold-all (one of them) needs --control, "
                     "and the reverse\n");
        return 2;
    }

    State state;
    state.source = ::open(source.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (state.source < 0) {
        std::fprintf(stderr, "kelmora_latency_fs: cannot open %s: %s\n", source.c_str(),
                     std::strerror(errno));
        return 1;
    }
    state.delay = std::chrono::milliseconds(options.delayMs);
    state.maxHold = std::chrono::milliseconds(options.maxHoldMs);
    if (holds) {
        if (options.hold != nullptr) {
            std::string held = options.hold;
            while (!held.empty() && held.back() == '/') held.pop_back();
            state.heldPath = held.starts_with("/") ? held : "/" + held;
        }
        state.holdAll = options.holdAll != 0;
        state.holdFile = std::string(options.control) + "/hold";
        state.reachedFile = std::string(options.control) + "/reached";
    }

    fuse_operations operations{};
    operations.init = Init;
    operations.getattr = GetAttr;
    operations.readlink = ReadLink;
    operations.opendir = OpenDir;
    operations.readdir = ReadDir;
    operations.releasedir = ReleaseDir;
    operations.open = Open;
    operations.read = Read;
    operations.release = Release;
    operations.statfs = StatFs;
    const int result = fuse_main(args.argc, args.argv, &operations, &state);
    fuse_opt_free_args(&args);
    std::free(options.hold);
    std::free(options.control);
    ::close(state.source);
    return result;
}
