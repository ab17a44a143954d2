/*
 * Builds a directory tree from a seed and reuses it when a marker file in its root describes the
 * same shape. BuildBenchTree compares that marker with the text from Describe, removes an outdated
 * or unfinished tree, and has Build create directories, files and links in that order, since each
 * step picks places from the directories already made. The random choices come from one Generator,
 * so the order of its calls is part of the result: an added or moved draw changes what follows for
 * the same seed.
 */
#include "bench_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The marker is one more file in the root, not counted in BenchTreeShape::files.
constexpr char kMarkerName[] = ".kelmora-bench-tree";

// Extensions of the files that do not end in ".txt"; "" is a name without one.
constexpr const char* kOtherExtensions[] = {"cpp", "H",   "md",   "JPG", "png", "Pdf",
                                            "log", "dat", "json", "xml", "",    "tar.gz"};

class Generator {
  public:
    explicit Generator(std::uint32_t seed) : engine_(seed) {}

    // Modulo on mt19937's fixed output keeps the sequence the same everywhere;
    // the tiny bias does not matter here.
    std::uint32_t Below(std::uint32_t bound) { return engine_() % bound; }

    std::string Letters(int minLength, int maxLength) {
        static constexpr char kAlphabet[] =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        // Both limits are included: Letters(3, 10) draws Below(8), 0 to 7, and adds 3.
        const auto length = static_cast<int>(Below(maxLength - minLength + 1)) + minLength;
        std::string text;
        // The -1 leaves out the terminating zero of the array, so the index runs over the 62
        // visible characters.
        for (int i = 0; i < length; ++i) text += kAlphabet[Below(sizeof kAlphabet - 1)];
        return text;
    }

    // "txt" with each letter in upper or lower case.
    std::string TxtInSomeCase() {
        std::string extension = "txt";
        for (char& c : extension) {
            if (Below(2) == 0) c = static_cast<char>(c - 'a' + 'A');
        }
        return extension;
    }

  private:
    std::mt19937 engine_;
};

// This text decides whether a tree on disk is reused. It holds only the parameters, so a change in
// how Build uses them needs a change here too, or trees from the former rules would still match.
std::string Describe(const BenchTreeShape& shape) {
    std::ostringstream text;
    text << "kelmora bench tree v1 files=" << shape.files << " directories=" << shape.directories
         << " links=" << shape.directoryLinks << " seed=" << shape.seed
         << " txtOneIn=" << shape.txtOneIn << '\n';
    return text.str();
}

// A missing marker gives an empty string, because nothing can be copied from a stream that did not
// open. BuildBenchTree takes that as "not made here".
std::string ReadMarker(const fs::path& root) {
    std::ifstream in(root / kMarkerName);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteMarker(const fs::path& root, const std::string& text) {
    std::ofstream out(root / kMarkerName, std::ios::trunc);
    out << text;
    // The flush brings out a failed write now; the destructor of the stream would drop the error
    // silently.
    if (!out.flush()) throw std::runtime_error("cannot write " + (root / kMarkerName).string());
}

// The size may be at most 1024, the length of the shared buffer; Build passes 0 to 1023. A short
// write counts as a failure.
void WriteFile(const std::string& path, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + path);
    static const std::string content(1024, 'k');
    const bool written = ::write(fd, content.data(), size) == static_cast<ssize_t>(size);
    ::close(fd);
    if (!written) throw std::runtime_error("cannot write " + path);
}

void Build(const fs::path& root, const BenchTreeShape& shape) {
    Generator random(shape.seed);

    // A random recursive tree: each directory hangs below one made before it,
    // which gives depths around ln(directories) and a few deep chains.
    std::vector<std::string> dirs{root.string()};
    dirs.reserve(static_cast<std::size_t>(shape.directories));
    // Starts at 1 because the root counts as a directory: a shape of 200 makes 199 below it.
    for (int i = 1; i < shape.directories; ++i) {
        const std::string& parent = dirs[random.Below(static_cast<std::uint32_t>(dirs.size()))];
        // The number keeps paths unique when the letters repeat. Directories carry "_", files "-"
        // and links neither, and Letters yields none of these signs, so the three kinds cannot
        // collide.
        std::string path = parent + "/" + random.Letters(3, 10) + "_" + std::to_string(i);
        if (::mkdir(path.c_str(), 0755) != 0) throw std::runtime_error("cannot create " + path);
        dirs.push_back(std::move(path));
    }

    for (int i = 0; i < shape.files; ++i) {
        const std::string& dir = dirs[random.Below(static_cast<std::uint32_t>(dirs.size()))];
        std::string name = random.Letters(2, 12) + "-" + std::to_string(i);
        // With txtOneIn at 4, a draw of 0 out of 0 to 3 gives a txt file. The value must be at
        // least 1, as Below divides by it.
        const std::string extension =
            random.Below(static_cast<std::uint32_t>(shape.txtOneIn)) == 0
                ? random.TxtInSomeCase()
                : kOtherExtensions[random.Below(std::size(kOtherExtensions))];
        if (!extension.empty()) name.append(".").append(extension);
        WriteFile(dir + "/" + name, random.Below(1024));
    }

    for (int i = 0; i < shape.directoryLinks; ++i) {
        const std::string& dir = dirs[random.Below(static_cast<std::uint32_t>(dirs.size()))];
        // The first link points up to the tree's root: a cycle for a walker
        // that follows links.
        const std::string& target =
            i == 0 ? dirs.front() : dirs[random.Below(static_cast<std::uint32_t>(dirs.size()))];
        const std::string link = dir + "/DirLink" + std::to_string(i);
        // Targets are absolute because BuildBenchTree makes the root absolute; a relative one
        // would be resolved from the link's own directory.
        if (::symlink(target.c_str(), link.c_str()) != 0) {
            throw std::runtime_error("cannot create " + link);
        }
    }
}

}  // namespace

BenchTreeShape SmallBenchTree() {
    BenchTreeShape shape;
    shape.files = 2000;
    shape.directories = 200;
    shape.directoryLinks = 2;
    return shape;
}

BenchTree BuildBenchTree(const std::string& rootText, const BenchTreeShape& shape) {
    const fs::path root = fs::absolute(rootText);
    const std::string complete = Describe(shape);
    BenchTree tree{root.string(), false, 0};

    if (fs::exists(root)) {
        const std::string marker = ReadMarker(root);
        if (marker == complete) {
            tree.reused = true;
            return tree;
        }
        // Only a tree this builder made (complete with another shape, or cut
        // short) may be removed.
        if (marker.empty() && !fs::is_empty(root)) {
            throw std::runtime_error(root.string() +
                                     " exists and holds other files; give another directory");
        }
        // remove_all deletes symbolic links themselves and does not enter their targets, so the
        // cycle in the tree is harmless here.
        fs::remove_all(root);
    }

    const auto start = std::chrono::steady_clock::now();
    fs::create_directories(root);
    // The prefix keeps an interrupted build from matching, yet leaves the marker non-empty, so the
    // next run may remove the remains. The plain text must therefore be written only after Build
    // has returned.
    WriteMarker(root, "building " + complete);
    Build(root, shape);
    WriteMarker(root, complete);
    tree.buildSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return tree;
}

void PrintBenchTree(const BenchTree& tree, const BenchTreeShape& shape) {
    std::printf("tree %s: %d files, %d directories, %d directory links", tree.root.c_str(),
                shape.files, shape.directories, shape.directoryLinks);
    if (tree.reused) {
        std::printf(" (reused)\n");
    } else {
        std::printf(" (built in %.1f s)\n", tree.buildSeconds);
    }
}
