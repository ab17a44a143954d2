// The CSV of Save list with details…: what a row holds for paths the user's
// spreadsheet or the file system makes hard. The quoting, the raw bytes, a
// vanished file and the local offsets are tested where the list is saved
// (test_result_context_menu).

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "deep_directory.h"
#include "details_csv.h"
#include "temporary_working_directory.h"

namespace {

// Rows of `csv` without the header, each without its CR LF.
QList<QByteArray> Rows(const QByteArray& csv) {
    QList<QByteArray> rows = csv.split('\n');
    EXPECT_EQ(rows.takeFirst(), "path,size,modified\r");
    EXPECT_EQ(rows.takeLast(), "");
    for (QByteArray& row : rows) row.chop(1);
    return rows;
}

// A search of a relative start folder gives relative lines, and a folder
// named "=2+3" gave the row "=2+3/a.txt,…", which spreadsheets run as a
// formula. Every path is written absolute, from the working directory the
// search ran in, so no row begins with "=", "+", "-" or "@".
TEST(DetailsCsv, RelativePathsAreWrittenAbsolute) {
    const test_support::TemporaryWorkingDirectory cwd;
    const QList<QByteArray> folders = {"=2+3", "+1", "-1", "@SUM(A1)"};
    QList<QByteArray> lines;
    for (const QByteArray& folder : folders) {
        ASSERT_TRUE(cwd.Write(QString::fromUtf8(folder + "/a.txt"), "abc"));
        lines << folder + "/a.txt";
    }
    const QByteArray absolute = QFile::encodeName(QFileInfo(cwd.Path()).canonicalFilePath());

    const QList<QByteArray> rows = Rows(DetailsCsv(lines));
    ASSERT_EQ(rows.size(), folders.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_TRUE(rows[i].startsWith(absolute + '/' + lines[i] + ",3,")) << rows[i].constData();
    }
}

// A file deeper than PATH_MAX, found and sized by the walk, got ",," (as a
// vanished file) because stat() refused its path. It is read the way the walk
// reached it.
TEST(DetailsCsv, FileDeeperThanPathMaxHasItsSizeAndTime) {
    const QTemporaryDir base;
    test_support::DeepDirectory deep(QFile::encodeName(base.path()));
    ASSERT_TRUE(deep.Ok());
    ASSERT_TRUE(deep.Write("deep.txt", "12345"));
    const QByteArray path = deep.Path() + "/deep.txt";

    const QList<QByteArray> rows = Rows(DetailsCsv({path}));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].startsWith(path + ",5,")) << rows[0].right(40).constData();
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral(",\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$"))
                    .match(QString::fromLatin1(rows[0].right(40)))
                    .hasMatch());
}

}  // namespace
