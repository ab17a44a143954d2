// The total size of a search's files. It used to be a signed 64-bit sum that
// overflowed: three sparse files of 4 EiB showed "3 files
// -4.61168601842739e+18 B". The files are sparse files on tmpfs (/dev/shm),
// which take no space; the test is skipped where the file system refuses them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "main_window/u_menu.h"
#include "main_window_session.h"
#include "message_box_catcher.h"
#include "platform/unique_fd.h"

namespace {

using test_support::MainWindowSession;
using test_support::SampleIni;

constexpr off_t kFourExbibytes = off_t{4} << 60;

struct SizeCase {
    const char* name;
    int files;
    const char* status;
};

class HugeTotals : public testing::TestWithParam<SizeCase> {};

TEST_P(HugeTotals, StatusLineShowsTheTrueSum) {
    QTemporaryDir sparse(QStringLiteral("/dev/shm/kelmora-sizes-XXXXXX"));
    if (!sparse.isValid()) GTEST_SKIP() << "no /dev/shm";
    for (int i = 0; i < GetParam().files; ++i) {
        const QByteArray path =
            QFile::encodeName(sparse.filePath(QStringLiteral("h%1.txt").arg(i)));
        const UniqueFd file(::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        ASSERT_TRUE(file.valid());
        if (::ftruncate(file.get(), kFourExbibytes) != 0) GTEST_SKIP() << "no 4 EiB sparse files";
    }

    MainWindowSession window(SampleIni(QFile::encodeName(sparse.path()), "*.txt"));
    ASSERT_TRUE(window.ReadSettings());
    ASSERT_TRUE(window.ShowWindow());
    MessageBoxCatcher catcher;
    window.Click(window.Form().Btn_Start);

    EXPECT_EQ(catcher.ErrorTexts(), QStringList());
    EXPECT_EQ(window.Form().Pan_ZahlSize->text().toStdString(), GetParam().status);
}

// Two files already pass the signed limit (2^63 - 1); five pass 16 EiB, where
// the total stops growing.
INSTANTIATE_TEST_SUITE_P(
    Cases, HugeTotals,
    testing::Values(SizeCase{"EightExbibytes", 2, "2 Dateien 8388608 TB"},
                    SizeCase{"TwelveExbibytes", 3, "3 Dateien 12582912 TB"},
                    SizeCase{"BeyondSixteenExbibytes", 5, "5 Dateien 16777216 TB"}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

}  // namespace
