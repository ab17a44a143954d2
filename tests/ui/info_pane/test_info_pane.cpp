// The information pane, line by line, for files of each kind: version strings
// of an image, text previews with their line-end and Ctrl-Z rules, files that
// are gone, lines of blanks, names that look like markup or are not UTF-8;
// the heading's and body's formats; times and attribute words.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

#include "datei_groesse.h"
#include "file_details.h"
#include "file_times.h"
#include "info_pane/info_pane.h"
#include "info_pane/rich_memo.h"
#include "main_window/u_menu.h"
#include "pe_builder.h"
#include "platform/file_info.h"
#include "results_list/result_list_box.h"
#include "text_preview.h"
#include "widgets/monospace_font.h"

namespace {

// Central European time without tzdata files, so the expected local times
// hold on any machine.
constexpr char kZone[] = "CET-1CEST,M3.5.0,M10.5.0/3";

const QString kCreated = QStringLiteral("Erstellt:         ");
const QString kModified = QStringLiteral("Geändert:         ");
const QString kAccessed = QStringLiteral("Letzter Zugriff:  ");
const QString kAttribute = QStringLiteral("File Attribute:   ");
const QString kNoPreview = QStringLiteral("Vorschau nicht verfügbar");

const QStringList kVersionLabels = {
    "Company Name:     ", "FileDescription:  ", "InternalName:     ", "LegalCopyRight:   ",
    "OriginalFileName: ", "ProductName:      ", "ProductVersion:   ", "FileVersion:      ",
    "TradeMark:        ", "Comments:         "};
const QStringList kVersionKeys = {
    "CompanyName", "FileDescription", "InternalName", "LegalCopyright",  "OriginalFilename",
    "ProductName", "ProductVersion",  "FileVersion",  "LegalTrademarks", "Comments"};

QStringList VersionLines(bool withValues) {
    QStringList lines;
    for (qsizetype i = 0; i < kVersionLabels.size(); ++i) {
        lines << kVersionLabels[i] + (withValues ? "Value of " + kVersionKeys[i] : QString());
    }
    return lines << QString() << kNoPreview;
}

QByteArray PeImage() {
    pe_builder::StringTable table{QStringLiteral("040904B0"), {}};
    for (const QString& key : kVersionKeys) table.strings.emplace_back(key, "Value of " + key);
    pe_builder::VersionBlockContent resource;
    resource.translations = {0x04B00409};
    resource.tables = {table};
    return pe_builder::BuildImage(pe_builder::VersionBlock(resource), pe_builder::Format::Pe32Plus)
        .bytes;
}

QDateTime Local(int hour, int minute, int second) {
    return QDateTime(QDate(2021, 3, 15), QTime(hour, minute, second), Qt::LocalTime);
}

void SetModified(const QByteArray& path, const QDateTime& moment) {
    const timespec stamp{static_cast<time_t>(moment.toSecsSinceEpoch()), 0};
    const timespec times[2] = {stamp, stamp};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

class PaneFixture {
  public:
    PaneFixture() : pane_(&edit_) {
        RichMemo::Configure(&edit_);
        ::setenv("TZ", kZone, 1);
        ::tzset();
    }

    // QTemporaryDir cannot remove a name that is not UTF-8.
    ~PaneFixture() {
        for (const QByteArray& path : created_) ::unlink(path.constData());
    }
    PaneFixture(const PaneFixture&) = delete;
    PaneFixture& operator=(const PaneFixture&) = delete;

    QByteArray PathOf(const QByteArray& name) const {
        return QFile::encodeName(dir_.path()) + '/' + name;
    }

    QByteArray Create(const QByteArray& name, const QByteArray& content) {
        QByteArray path = PathOf(name);
        created_.push_back(path);
        // Written through the bytes: QFile cannot name a file that is not UTF-8.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0) << path.constData();
        EXPECT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
        ::close(fd);
        SetModified(path, Local(10, 20, 30));
        return path;
    }

    QStringList Show(const QByteArray& line) {
        ShowFileDetails(pane_, GatherFileDetails(line));
        return Lines();
    }

    QStringList Lines() const {
        QStringList lines;
        for (QTextBlock block = edit_.document()->begin(); block.isValid(); block = block.next()) {
            lines << block.text();
        }
        return lines;
    }

    QTemporaryDir dir_;
    std::vector<QByteArray> created_;
    QTextEdit edit_;
    RichMemo pane_;
};

// One pane per case: the lines up to the attribute line follow from the file
// (times only when it exists); `tail` is what the extension adds after it.
struct PaneCase {
    const char* title;
    QByteArray name;                    // below the temporary directory
    std::optional<QByteArray> content;  // no file at all when empty
    QString heading;
    QString size;
    QString attribute;  // the word; a file that is not there gets the error text
    QStringList tail;
};

std::ostream& operator<<(std::ostream& out, const PaneCase& c) { return out << c.title; }

QByteArray Numbered(int count) {
    QByteArray text;
    for (int i = 1; i <= count; ++i) text += "line " + QByteArray::number(i) + '\n';
    return text;
}

QStringList NumberedLines(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i) lines << QStringLiteral("line %1").arg(i);
    return lines;
}

const PaneCase kCases[] = {
    {"VersionStringsOfExe", "tool.exe", PeImage(), "tool.exe", "", "", VersionLines(true)},
    {"VersionStringsWithoutExtension", "tool", PeImage(), "tool", "", "", VersionLines(true)},
    {"CapitalTxtIsNoTextFile", "notes.TXT", "hello\n", "notes.TXT", "6 B", "", VersionLines(false)},
    {"NoExtension", "README", "x", "README", "1 B", "", VersionLines(false)},
    {"LeadingDotIsNoExtension", ".txt", "x\n", ".txt", "0 B", "Hidden", VersionLines(false)},
    {"Pdf", "doc.pdf", "%PDF-1.4\n", "doc.pdf", "9 B", "", {"", "Vorschau nicht verfügbar"}},
    {"ElevenOfTwentyLines", "lines.txt", Numbered(20), "lines.txt", "", "", NumberedLines(11)},
    {"EmptyTextFile", "empty.txt", "", "empty.txt", "0 B", "", {}},
    {"LineEnds",
     "ends.ini",
     "a\rb\r\rc\r\nd\ne",
     "ends.ini",
     "",
     "",
     {"a", "b", "", "c", "d", "e"}},
    {"CtrlZEndsTheFile",
     "z.lpr",
     "l1\nl2\nab\x1A"
     "cd\nl4\n",
     "z.lpr",
     "",
     "",
     {"l1", "l2", "ab"}},
    {"MarkupIsText",
     "<b>x<i>&amp;.lfm",
     "<i>y</i> &amp;\n",
     "<b>x<i>&amp;.lfm",
     "",
     "",
     {"<i>y</i> &amp;"}},
    {"NotUtf8",
     "caf\xE9.txt",
     "Gr\xC3\xB6\xC3\x9F"
     "e \xFF\n",
     "caf\uFFFD.txt",
     "",
     "",
     {"Größe \uFFFD"}},
    // A line break in the name shows as U+FFFD: the heading stays one line.
    {"LineBreakInTheName", "two\nlines.txt", "x\n", "two\uFFFDlines.txt", "", "", {"x"}},
    {"FileGone", "gone.dat", std::nullopt, "gone.dat", "0 B", "", VersionLines(false)},
    // Only "/" separates: the whole name is the heading, the rest the folder.
    {"ColonAndBackslashArePartOfTheName",
     "Shot 12:00\\a.txt",
     "x\n",
     "Shot 12:00\\a.txt",
     "",
     "",
     {"x"}},
};

class InfoPaneTest : public ::testing::TestWithParam<PaneCase>, public PaneFixture {};

// A time line: the label, then "d MMM yyyy" and " HH:mm:ss" unless it is
// midnight (the test runs under the C locale); `mayBeBare` for the birth time,
// which the file system may not record.
bool IsTimeLine(const QString& line, const QString& label, bool mayBeBare) {
    static const QRegularExpression time(
        QStringLiteral("^\\d{1,2} \\w{3} \\d{4}( \\d\\d:\\d\\d:\\d\\d)?$"));
    if (!line.startsWith(label)) return false;
    const QString value = line.mid(label.size());
    return (mayBeBare && value.isEmpty()) || time.match(value).hasMatch();
}

TEST_P(InfoPaneTest, ShowsEveryLineInOrder) {
    const PaneCase& c = GetParam();
    const QByteArray line = c.content ? Create(c.name, *c.content) : PathOf(c.name);
    const QString size = c.size.isEmpty() ? DateiGroesse(double(c.content->size())) : c.size;

    const QStringList lines = Show(line);
    QStringList expected = {c.heading, "", "Pfad:             " + dir_.path() + "/",
                            "Größe:            " + size, ""};
    if (c.content) {
        ASSERT_GT(lines.size(), 7);
        EXPECT_TRUE(IsTimeLine(lines[5], kCreated, true)) << lines[5].toStdString();
        // Reading the file may have moved its access time on.
        EXPECT_TRUE(IsTimeLine(lines[7], kAccessed, false)) << lines[7].toStdString();
        expected << lines[5] << kModified + "15 Mar 2021 10:20:30" << lines[7];
        expected << "" << kAttribute + c.attribute;
    } else {
        expected << "" << kAttribute + "Error reading attributes of " + QFile::decodeName(line);
    }
    expected << c.tail;
    EXPECT_EQ(lines, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, InfoPaneTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.title); });

class InfoPaneFixture : public ::testing::Test, public PaneFixture {};

TEST_F(InfoPaneFixture, LineOfBlanksHasNoDirectoryAndNoFile) {
    const QStringList expected = QStringList{"   ",
                                             "",
                                             "Pfad:             ",
                                             "Größe:            0 B",
                                             "",
                                             "",
                                             kAttribute + "Error reading attributes of    "}
                                 << VersionLines(false);
    EXPECT_EQ(Show("   "), expected);
}

TEST_F(InfoPaneFixture, HeadingBoldTenPointCentredBodyRegularNinePointLeft) {
    const QStringList lines = Show(Create("a.txt", "first\nsecond\n"));
    const QString family = edit_.font().family();
    int blockNumber = 0;
    for (QTextBlock block = edit_.document()->begin(); block.isValid(); block = block.next()) {
        const bool heading = blockNumber++ == 0;
        EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                  heading ? Qt::AlignHCenter : Qt::AlignLeft)
            << block.text().toStdString();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            EXPECT_EQ(format.fontPointSize(), heading ? 10 : 9) << block.text().toStdString();
            EXPECT_EQ(format.fontWeight() >= QFont::Bold, heading) << block.text().toStdString();
            EXPECT_EQ(format.fontFamilies().toStringList().value(0), family);
        }
    }
    EXPECT_EQ(lines.back(), "second");
    EXPECT_TRUE(edit_.isReadOnly());
    EXPECT_EQ(edit_.lineWrapMode(), QTextEdit::NoWrap);
}

// What a monospaced pane is for: the values after the 18-character labels
// start in one column, umlauts and all. Qt's fixedPitch() is no help here:
// it is false for Noto Sans Mono, the monospace font of many desktops.
TEST_F(InfoPaneFixture, ValuesAfterTheLabelsStartInOneColumn) {
    EXPECT_TRUE(HasEqualAdvances(edit_.font())) << edit_.font().family().toStdString();
    Show(Create("a.txt", "first\n"));
    edit_.resize(400, 300);
    QList<qreal> columns;
    QStringList labelled;
    for (QTextBlock block = edit_.document()->begin(); block.isValid(); block = block.next()) {
        if (block.text().size() <= 18 || block.text()[16] != u' ') continue;
        edit_.document()->documentLayout()->blockBoundingRect(block);  // lays the block out
        columns << block.layout()->lineAt(0).cursorToX(18);
        labelled << block.text();
    }
    ASSERT_GE(columns.size(), 5) << labelled.join(u'|').toStdString();
    for (qsizetype i = 1; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i], columns[0]) << labelled[i].toStdString();
    }
}

// Where the heading is drawn in the pane, as the horizontal middle of its
// dark pixels; -1 when nothing is drawn in its line.
double HeadingMiddle(const QTextEdit& pane) {
    const QTextBlock heading = pane.document()->begin();
    const QRectF line = heading.layout()->lineAt(0).rect().translated(heading.layout()->position());
    const QImage picture = pane.viewport()->grab().toImage();
    int first = picture.width();
    int last = -1;
    for (int y = qMax(0, int(line.top())); y < qMin(picture.height(), int(line.bottom())); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qGray(picture.pixel(x, y)) >= 128) continue;
            first = qMin(first, x);
            last = qMax(last, x);
        }
    }
    return last < 0 ? -1 : (first + last) / 2.0;
}

// Without word wrap the pane laid its text out at width 0 until it was next
// resized, so the centred heading was drawn at the left edge after the first
// selection in a freshly opened window.
TEST_F(InfoPaneFixture, HeadingIsDrawnCentredFromTheFirstUpdateOn) {
    auto form = CreateForm<TF_Menu>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->LB_Ergebnisse->Add(QFile::decodeName(Create("centred.txt", "x\n")));
    form->LB_Ergebnisse->Add(QStringLiteral(" "));
    form->LB_Ergebnisse->SetItemIndex(0);
    QApplication::processEvents();
    ASSERT_EQ(form->Mem_Vorschau->document()->begin().text(), "centred.txt");

    for (const int windowWidth : {950, 1200}) {
        form->SetWidth(windowWidth);
        QApplication::processEvents();
        const QTextEdit& pane = *form->Mem_Vorschau;
        EXPECT_NEAR(HeadingMiddle(pane), pane.viewport()->width() / 2.0, 4) << windowWidth;
    }
}

TEST_F(InfoPaneFixture, TextFileThatCannotBeOpenedKeepsTheLinesBeforeIt) {
    const QByteArray line = PathOf("gone.txt");
    try {
        ShowFileDetails(pane_, GatherFileDetails(line));
        FAIL() << "no error raised";
    } catch (const PreviewError& error) {
        EXPECT_STREQ(error.what(), "File not found");
    }
    const QStringList lines = Lines();
    EXPECT_EQ(lines.size(), 7);
    EXPECT_EQ(lines.back(), kAttribute + "Error reading attributes of " + QFile::decodeName(line));
}

TEST_F(InfoPaneFixture, ModifiedAtLocalMidnightShowsTheDateAlone) {
    const QByteArray line = Create("midnight.dat", "x");
    SetModified(line, Local(0, 0, 0));
    EXPECT_EQ(Show(line).value(6), kModified + "15 Mar 2021");
    SetModified(line, Local(0, 0, 1));
    EXPECT_EQ(Show(line).value(6), kModified + "15 Mar 2021 00:00:01");
    // In summer time the same clock reading is another UTC moment.
    SetModified(line, QDateTime(QDate(2021, 7, 1), QTime(0, 0), Qt::LocalTime));
    EXPECT_EQ(Show(line).value(6), kModified + "1 Jul 2021");
    EXPECT_EQ(FileTimeText(QDateTime(QDate(2021, 6, 30), QTime(22, 0), Qt::UTC)), "1 Jul 2021");
}

// A file system that keeps no birth time may still report one, as 0 s 0 ns
// with STATX_BTIME set; the pane showed "1 Jan 1970" for every such file
// instead of the label alone.
TEST_F(InfoPaneFixture, ZeroBirthTimeFromTheFileSystemLeavesTheLabelAlone) {
    using file_info::StatxCall;
    static StatxCall real = nullptr;
    static statx_timestamp birth{};
    const StatxCall answer = [](int dirfd, const char* path, int flags, unsigned int mask,
                                struct statx* result) {
        const int status = real(dirfd, path, flags, mask, result);
        result->stx_mask |= STATX_BTIME;
        result->stx_btime = birth;
        return status;
    };
    real = file_info::SetStatxCall(answer);
    const QByteArray line = Create("born.dat", "x");

    birth = {0, 0, 0};
    const QStringList lines = Show(line);
    EXPECT_EQ(lines.value(5), kCreated);
    EXPECT_EQ(lines.value(6), kModified + "15 Mar 2021 10:20:30");
    // Noon UTC on 15 March 2021 is 13:00 in Central European time.
    birth = {1615809600, 0, 0};
    EXPECT_EQ(Show(line).value(5), kCreated + "15 Mar 2021 13:00:00");

    file_info::SetStatxCall(real);
}

// A file time without a local time ends the update where it is met, as the
// file is read: the time lines before it stay, and neither the attribute line
// nor what follows it is drawn from the details gathered so far.
TEST_F(InfoPaneFixture, ErrorInTheTimesEndsThePaneAfterTheTimesBeforeIt) {
    FileDetails details;
    details.name = QStringLiteral("x.dat");
    details.directory = QStringLiteral("/d/");
    details.sizeText = QStringLiteral("1 B");
    details.times = {QString(), QStringLiteral("1 Jan 2021")};
    details.stop = FileDetails::Stop::InTimes;
    details.error = std::make_exception_ptr(std::runtime_error("no local time"));

    EXPECT_THROW(ShowFileDetails(pane_, details), std::runtime_error);
    EXPECT_EQ(Lines(), QStringList({"x.dat", "", "Pfad:             /d/", "Größe:            1 B",
                                    "", kCreated, kModified + "1 Jan 2021"}));
}

}  // namespace
