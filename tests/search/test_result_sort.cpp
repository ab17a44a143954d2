// Sorted mode of the results list model: the order (locale collation without
// regard to case, lines of blanks first, equal lines in their order), lines
// added later going to their places in and out of update mode, the selection
// moving with its line without a reported change, and switching it off.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCollator>
#include <QItemSelectionModel>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <algorithm>

#include "result_list_model.h"
#include "result_sort.h"
#include "result_store.h"

void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

// What a sorted list must show, built the slow way: pairwise comparisons. The
// test runs under the C locale, whose collation is the root one.
QStringList ReferenceOrder(QStringList lines) {
    QCollator collator(QLocale(QLocale::English, QLocale::UnitedStates));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto blank = [](const QString& s) { return s.count(u' ') == s.size(); };
    std::stable_sort(lines.begin(), lines.end(), [&](const QString& a, const QString& b) {
        if (blank(a) || blank(b)) return blank(a) && !blank(b);
        return collator.compare(a, b) < 0;
    });
    return lines;
}

QStringList RandomPaths(int count, quint32 seed) {
    QRandomGenerator random(seed);
    const QStringList parts = {"Alpha", "alpha", "beta", "Ärger", "zeta", "Zulu", "10", "9", "ä"};
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        lines << QStringLiteral("/data/%1/%2%3.txt")
                     .arg(parts[random.bounded(parts.size())], parts[random.bounded(parts.size())])
                     .arg(random.bounded(50));
    }
    return lines;
}

class ResultSortTest : public testing::Test {
  protected:
    ResultListModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QItemSelectionModel selection{&model};

    void Add(const QStringList& lines) {
        for (const QString& line : lines) model.AddLine(line);
    }

    QStringList Shown() const {
        QStringList lines;
        for (int row = 0; row < model.rowCount(); ++row) {
            lines << model.data(model.index(row, 0), Qt::DisplayRole).toString();
        }
        return lines;
    }
};

TEST_F(ResultSortTest, SortsIgnoringCaseWithBlanksFirstAndKeepsTheSelection) {
    const QStringList lines = {"/b/Zeta", " ",        "/a/beta", "/a/Alpha",
                               "   ",     "/a/alpha", "/a/ALPHA"};
    Add(lines);
    selection.setCurrentIndex(model.index(2), QItemSelectionModel::ClearAndSelect);
    QSignalSpy selectionChanged(&selection, &QItemSelectionModel::selectionChanged);
    QSignalSpy currentChanged(&selection, &QItemSelectionModel::currentChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.SetSorted(true);

    EXPECT_EQ(Shown(),
              QStringList({" ", "   ", "/a/Alpha", "/a/alpha", "/a/ALPHA", "/a/beta", "/b/Zeta"}));
    EXPECT_EQ(Shown(), ReferenceOrder(lines));
    EXPECT_EQ(selection.selectedRows().value(0).row(), 5);
    EXPECT_EQ(selection.currentIndex().row(), 5);
    EXPECT_EQ(selectionChanged.count(), 0);
    EXPECT_EQ(currentChanged.count(), 0);
    EXPECT_EQ(reset.count(), 0);

    // Already sorted: nothing happens.
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    model.SetSorted(true);
    EXPECT_EQ(layout.count(), 0);
}

TEST_F(ResultSortTest, LinesAddedLaterGoToTheirPlaces) {
    const QStringList first = RandomPaths(300, 1);
    Add(first);
    model.SetSorted(true);
    QStringList all = first;

    // One line outside update mode shows at its place at once.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.AddLine("/data/beta/middle.txt");
    all << "/data/beta/middle.txt";
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(Shown(), ReferenceOrder(all));
    EXPECT_EQ(Shown().value(inserted.at(0).at(1).toInt()), "/data/beta/middle.txt");

    // A few held-back lines are placed one by one, many are sorted with the rest.
    for (const QStringList& batch : {RandomPaths(3, 2), RandomPaths(2000, 3)}) {
        model.BeginUpdate();
        Add(batch);
        model.AddLine(" ");
        model.EndUpdate();
        all << batch << " ";
        EXPECT_EQ(Shown(), ReferenceOrder(all));
    }
}

TEST_F(ResultSortTest, SortingDuringUpdateModeMergesTheHeldBackLinesLater) {
    Add({"/c", "/a"});
    model.BeginUpdate();
    Add({"/d", "/B"});
    model.SetSorted(true);
    EXPECT_EQ(Shown(), QStringList({"/a", "/c"}));
    model.EndUpdate();
    EXPECT_EQ(Shown(), QStringList({"/a", "/B", "/c", "/d"}));
}

TEST_F(ResultSortTest, SwitchedOffKeepsTheOrderAndAppendsAtTheEnd) {
    Add({"/b", "/a"});
    model.SetSorted(true);
    model.SetSorted(false);
    model.AddLine("/0");
    EXPECT_EQ(Shown(), QStringList({"/a", "/b", "/0"}));
}

TEST_F(ResultSortTest, NativeBytesMoveWithTheirLines) {
    model.Append("/z/caf\xE9");
    model.Append("/a/\xFF");
    model.SetSorted(true);
    EXPECT_EQ(model.NativePath(0), QByteArray("/a/\xFF"));
    EXPECT_EQ(model.NativePath(1), QByteArray("/z/caf\xE9"));
}

TEST(ResultOrderThreads, KeysOnSeveralThreadsGiveTheOrderOfOne) {
    // The keys of many lines are computed by several threads, each with its
    // own collator, in blocks handed out as threads come free, then sorted in
    // one block per thread and merged; a block keyed into the wrong place, a
    // collator that differs or a merge that mixes up equal lines changes the
    // order. Enough lines that four threads each sort a block of their own.
    const std::vector<std::string> names = {
        "Alpha", "alpha",   "ALPHA",    "Ärger",  "ärger",   "Arger", "Öl",   "Ol",      "ol",
        "ß",     "ss",      "SS",       "straße", "Strasse", "10",    "9",    "100",     "a10",
        "a9",    "é",       "e",        "E",      "naïve",   "naive", "日本", "-",       "_",
        ".x",    "caf\xE9", "\xFF\xFE", "a\xC3",  "",        "Zulu",  "zulu", "\xC3\x84"};
    ResultStore store;
    QRandomGenerator random(7);
    for (int i = 0; i < 70000; ++i) {
        if (i % 997 == 0) {
            store.Append(i % 2 == 0 ? " " : "   ");
            continue;
        }
        const std::string& dir = names[random.bounded(static_cast<int>(names.size()))];
        const std::string& file = names[random.bounded(static_cast<int>(names.size()))];
        store.Append("/" + dir + "/" + file + std::to_string(random.bounded(30)));
    }

    // Two threads also share the merge; four merge their blocks on one.
    const std::vector<std::uint32_t> oneThread = ResultOrder(1).Sorted(store, store.Count());
    for (const unsigned threads : {2U, 4U}) {
        EXPECT_EQ(ResultOrder(threads).Sorted(store, store.Count()), oneThread) << threads;
    }
}

}  // namespace
