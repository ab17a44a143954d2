// Reading one directory without any thread: which entries become result
// files (with their sizes), which become subdirectories, in listing order,
// also where the file system does not give an entry's type.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "directory_listing.h"
#include "file_tree_fixture.h"
#include "platform/unique_fd.h"

namespace {

// Names separated by NUL bytes, as the listing keeps them.
std::vector<std::string> Names(const std::string& packed) {
    std::vector<std::string> names;
    for (std::size_t pos = 0; pos < packed.size();) {
        names.emplace_back(packed.c_str() + pos);
        pos += names.back().size() + 1;
    }
    return names;
}

// getdents64 records for hand-made entries, aligned as the kernel aligns them.
class RawEntries {
  public:
    void Add(const std::string& name, unsigned char type) {
        const std::size_t length =
            (offsetof(struct dirent64, d_name) + name.size() + 1 + 7) / 8 * 8;
        const std::size_t start = bytes_;
        bytes_ += length;
        words_.resize(bytes_ / 8);
        auto* entry =
            reinterpret_cast<struct dirent64*>(reinterpret_cast<char*>(words_.data()) + start);
        entry->d_ino = 1;
        entry->d_reclen = static_cast<unsigned short>(length);
        entry->d_type = type;
        std::memcpy(entry->d_name, name.c_str(), name.size() + 1);
    }
    const char* Data() const { return reinterpret_cast<const char*>(words_.data()); }
    std::size_t Size() const { return bytes_; }

  private:
    std::vector<std::uint64_t> words_;
    std::size_t bytes_ = 0;
};

class DirectoryListing : public test_support::FileTreeTest {
  protected:
    UniqueFd OpenRoot() const {
        return UniqueFd(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    // Entry names of the root in the file system's order, "." and ".." left out.
    std::vector<std::string> ListingOrder() const {
        std::vector<std::string> names;
        DIR* stream = ::opendir(root_.c_str());
        while (const dirent* entry = stream == nullptr ? nullptr : ::readdir(stream)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                names.emplace_back(entry->d_name);
            }
        }
        if (stream != nullptr) ::closedir(stream);
        return names;
    }
};

// Files that match (case ignored) with their sizes, directories named like a
// match, links (never directories here, a link to a directory neither), and
// files that do not match; with and without subdirectories.
TEST_F(DirectoryListing, SortsAnOpenDirectoryIntoFilesAndSubdirectoriesInListingOrder) {
    MakeFile("a.txt", 3);
    MakeFile("B.TXT", 5);
    MakeFile("c.log", 7);
    MakeDir("sub.txt");
    MakeDir("plain");
    MakeLink("sub.txt", "dirlink.txt");
    MakeLink("a.txt", "filelink.log");
    const std::vector<std::string> order = ListingOrder();

    for (const bool withSubdirs : {true, false}) {
        SCOPED_TRACE(withSubdirs);
        std::vector<std::string> files;
        std::vector<std::string> subdirs;
        for (const std::string& name : order) {
            if (name == "sub.txt" || name == "plain") {
                if (withSubdirs) subdirs.push_back(name);
            } else if (name != "c.log" && name != "filelink.log") {
                files.push_back(name);
            }
        }
        const UniqueFd dir = OpenRoot();
        ASSERT_TRUE(dir.valid());
        DirListing listing;
        std::string subdirNames;
        ReadDirectory(dir.get(), MaskMatcher(QStringLiteral("*.txt")), withSubdirs, listing,
                      subdirNames);

        EXPECT_EQ(Names(listing.files), files);
        EXPECT_EQ(Names(subdirNames), subdirs);
        ASSERT_EQ(listing.sizes.size(), files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::int64_t size = files[i] == "a.txt" ? 3 : files[i] == "B.TXT" ? 5 : -1;
            if (size >= 0) {
                EXPECT_EQ(listing.sizes[i], size) << files[i];
            }
        }
    }
}

// A file system that gives no entry types (DT_UNKNOWN): the type is looked
// up, a link stays a link; an entry gone before the look-up is a file of 0
// bytes. "." and ".." are never entries.
TEST_F(DirectoryListing, LooksUpTheTypeTheFileSystemDoesNotGive) {
    MakeDir("d.txt");
    MakeDir("e");
    MakeFile("f.txt", 4);
    MakeLink("e", "l.txt");
    RawEntries raw;
    raw.Add(".", DT_UNKNOWN);
    raw.Add("..", DT_UNKNOWN);
    raw.Add("d.txt", DT_UNKNOWN);
    raw.Add("f.txt", DT_UNKNOWN);
    raw.Add("gone.txt", DT_UNKNOWN);
    raw.Add("e", DT_UNKNOWN);
    raw.Add("l.txt", DT_UNKNOWN);
    raw.Add("x.log", DT_UNKNOWN);

    const UniqueFd dir = OpenRoot();
    ASSERT_TRUE(dir.valid());
    DirListing listing;
    std::string subdirs;
    ListingEntries(dir.get(), MaskMatcher(QStringLiteral("*.txt")), true, listing, subdirs)
        .Take(raw.Data(), raw.Size());

    EXPECT_EQ(Names(listing.files), (std::vector<std::string>{"f.txt", "gone.txt", "l.txt"}));
    ASSERT_EQ(listing.sizes.size(), 3U);
    EXPECT_EQ(listing.sizes[0], 4);
    EXPECT_EQ(listing.sizes[1], 0);
    EXPECT_EQ(Names(subdirs), (std::vector<std::string>{"d.txt", "e"}));
}

}  // namespace
