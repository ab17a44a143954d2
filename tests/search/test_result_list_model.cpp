// The results list model: lines kept as native bytes, shown decoded, and rows
// held back during update mode so a view sees one insertion per walk. A
// QAbstractItemModelTester watches every model and aborts on an inconsistent
// signal or count.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <stdexcept>
#include <string>
#include <string_view>

#include "result_list_model.h"

namespace {

class ResultListModelTest : public testing::Test {
  protected:
    ResultListModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QSignalSpy inserted{&model, &QAbstractItemModel::rowsInserted};

    QString Shown(int row) const {
        return model.data(model.index(row, 0), Qt::DisplayRole).toString();
    }
};

TEST_F(ResultListModelTest, KeepsNativeBytesAndShowsThemDecoded) {
    model.Append("/tmp/a\xFF.txt");
    model.AddLine(QString::fromUtf8("/tmp/\xC3\xA4.txt"));
    model.AddLine(QStringLiteral(" "));

    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.Count(), 3);
    EXPECT_EQ(inserted.count(), 3);  // outside update mode each line shows at once
    EXPECT_EQ(model.NativePath(0), QByteArray("/tmp/a\xFF.txt"));
    EXPECT_EQ(model.Line(0), QString::fromUtf8("/tmp/a\xEF\xBF\xBD.txt"));
    EXPECT_EQ(Shown(0), model.Line(0));
    EXPECT_EQ(model.NativePath(1), QByteArray("/tmp/\xC3\xA4.txt"));
    EXPECT_EQ(Shown(1), QString::fromUtf8("/tmp/\xC3\xA4.txt"));
    EXPECT_EQ(model.Line(2), QStringLiteral(" "));
}

// A name with a line break showed as two lines cut to the height of one
// ("/tmp/two" only). A character that breaks the line or draws nothing shows
// as U+FFFD, as in the information pane; the tab shows as it is, and the
// line's bytes stay what Open, Copy, drags and the saves take.
TEST_F(ResultListModelTest, ControlCharactersShowAsAVisibleSymbolTheBytesStay) {
    const QByteArray bytes = "/tmp/two\nlines\r\x1B\x7F\t.txt\xE2\x80\xA8\xC2\x85";
    model.Append(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));

    EXPECT_EQ(Shown(0),
              QString::fromUtf8("/tmp/two\uFFFDlines\uFFFD\uFFFD\uFFFD\t.txt\uFFFD\uFFFD"));
    EXPECT_EQ(model.NativePath(0), bytes);
    EXPECT_EQ(model.Line(0), QString::fromUtf8(bytes));
}

TEST_F(ResultListModelTest, UpdateModeInsertsHeldBackLinesInOneStep) {
    model.AddLine(QStringLiteral("before"));
    inserted.clear();

    model.BeginUpdate();
    model.BeginUpdate();  // nested pairs: only the outer end shows the lines
    for (int i = 0; i < 1000; ++i) model.AddLine(QString::number(i));
    model.EndUpdate();
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.Count(), 1001);  // the list operations see held-back lines
    EXPECT_EQ(model.Line(1000), QStringLiteral("999"));
    EXPECT_EQ(inserted.count(), 0);

    model.EndUpdate();
    EXPECT_EQ(model.rowCount(), 1001);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(inserted[0][2].toInt(), 1000);
    EXPECT_EQ(Shown(1000), QStringLiteral("999"));

    model.EndUpdate();  // unpaired: nothing happens
    EXPECT_EQ(inserted.count(), 1);
}

TEST_F(ResultListModelTest, ClearDuringUpdateModeDropsHeldBackLines) {
    model.AddLine(QStringLiteral("old"));
    model.BeginUpdate();
    model.AddLine(QStringLiteral("held 1"));
    model.AddLine(QStringLiteral("held 2"));
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.Count(), 0);
    model.AddLine(QStringLiteral("after clear"));
    model.EndUpdate();

    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.Line(0), QStringLiteral("after clear"));
}

TEST_F(ResultListModelTest, DeletesShownAndHeldBackLines) {
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    for (const char* line : {"a", "bb", "ccc"}) model.AddLine(QString::fromLatin1(line));
    model.BeginUpdate();
    model.AddLine(QStringLiteral("dddd"));
    model.AddLine(QStringLiteral("eeeee"));

    model.DeleteLine(1);  // shown: the view is told
    EXPECT_EQ(removed.count(), 1);
    model.DeleteLine(2);  // "dddd", still held back: the view never saw it
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 2);
    model.EndUpdate();

    ASSERT_EQ(model.Count(), 3);
    EXPECT_EQ(model.Line(0), QStringLiteral("a"));
    EXPECT_EQ(model.Line(1), QStringLiteral("ccc"));
    EXPECT_EQ(model.NativePath(2), QByteArray("eeeee"));
    EXPECT_EQ(model.rowCount(), 3);
}

// The store's buffers grow in place many times over a long walk; every line
// must come through the moves intact, and deleting from the middle of a large
// store must shift both the bytes and the offsets.
TEST_F(ResultListModelTest, ManyLinesComeThroughTheBuffersGrowthIntact) {
    constexpr int kLines = 30000;
    const auto lineText = [](int i) {
        return "/srv/tree/dir-" + std::to_string(i % 97) + "/file-" + std::to_string(i);
    };
    model.BeginUpdate();
    for (int i = 0; i < kLines; ++i) model.Append(lineText(i));
    model.EndUpdate();
    model.DeleteLine(kLines / 2);

    ASSERT_EQ(model.Count(), kLines - 1);
    for (int i = 0; i < kLines - 1; ++i) {
        const int original = i < kLines / 2 ? i : i + 1;
        ASSERT_EQ(model.NativePath(i).toStdString(), lineText(original)) << "line " << i;
    }

    // A copy of the lines (what a save hands to its helper) holds every line,
    // held-back ones included, and keeps them while the list changes.
    model.BeginUpdate();
    model.Append("/held/back");
    const ResultStore copy = model.CopyOfLines();
    model.EndUpdate();
    model.Clear();
    ASSERT_EQ(copy.Count(), std::size_t(kLines));
    for (int i = 0; i < kLines - 1; ++i) {
        const int original = i < kLines / 2 ? i : i + 1;
        ASSERT_EQ(copy.BytesAt(std::size_t(i)), lineText(original)) << "line " << i;
    }
    EXPECT_EQ(copy.BytesAt(std::size_t(kLines - 1)), "/held/back");
}

TEST_F(ResultListModelTest, IndexOutOfRangeIsAnErrorNotACrash) {
    model.AddLine(QStringLiteral("only"));
    EXPECT_THROW(model.DeleteLine(1), std::out_of_range);
    EXPECT_THROW(model.DeleteLine(-1), std::out_of_range);
    EXPECT_THROW(static_cast<void>(model.Line(5)), std::out_of_range);
    EXPECT_THROW(static_cast<void>(model.NativePath(-1)), std::out_of_range);
    EXPECT_FALSE(model.data(model.index(3, 0), Qt::DisplayRole).isValid());
    EXPECT_EQ(model.Count(), 1);
}

}  // namespace
