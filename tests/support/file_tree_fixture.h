#pragma once

// Tests on a file tree built in a fresh temporary directory. Paths are
// relative to its root, as native bytes: any bytes are allowed in the names.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <string>

#include "platform/unique_fd.h"

namespace test_support {

class FileTreeTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(temp_.isValid()); }

    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
    void MakeDir(const std::string& relative) const {
        ASSERT_EQ(::mkdir(Path(relative).c_str(), 0755), 0) << relative;
    }
    // A new file of `size` bytes 'x'.
    void MakeFile(const std::string& relative, std::size_t size) const {
        const UniqueFd fd(::open(Path(relative).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
        ASSERT_TRUE(fd.valid()) << relative;
        const std::string content(size, 'x');
        EXPECT_EQ(::write(fd.get(), content.data(), size), static_cast<ssize_t>(size)) << relative;
    }
    void MakeLink(const std::string& target, const std::string& relative) const {
        ASSERT_EQ(::symlink(target.c_str(), Path(relative).c_str()), 0) << relative;
    }

    QTemporaryDir temp_;
    const std::string root_ = QFile::encodeName(temp_.path()).toStdString();
};

}  // namespace test_support
