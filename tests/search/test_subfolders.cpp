// The subfolders the folder completion offers: every directory of the folder,
// hidden ones too, never a file or a link (even one to a directory), and
// nothing from a folder that cannot be opened.

#include <gtest/gtest.h>

#include <algorithm>

#include "file_tree_fixture.h"
#include "subfolders.h"

namespace {

class SubfoldersTest : public test_support::FileTreeTest {};

TEST_F(SubfoldersTest, DirectoriesOnlyHiddenIncludedLinksLeftOut) {
    MakeDir("alpha");
    MakeDir(".hidden");
    MakeDir("alpha/inner");
    MakeFile("afile", 1);
    MakeLink("alpha", "link-to-alpha");
    Subfolders found = ReadSubfolders(QByteArray::fromStdString(root_));
    EXPECT_TRUE(found.opened);
    std::sort(found.names.begin(), found.names.end());
    EXPECT_EQ(found.names, QList<QByteArray>({".hidden", "alpha"}));
}

TEST_F(SubfoldersTest, FolderThatCannotBeOpenedGivesNothing) {
    MakeFile("afile", 1);
    for (const std::string& path : {Path("missing"), Path("afile")}) {
        const Subfolders found = ReadSubfolders(QByteArray::fromStdString(path));
        EXPECT_FALSE(found.opened) << path;
        EXPECT_TRUE(found.names.isEmpty()) << path;
    }
}

}  // namespace
