// The language items of the main window: the stored code, the check marks,
// the message in the chosen language, and what a failing settings file does.
// The interface texts keep the language of the start; only the help text,
// built at each opening, follows the choice at once. Each language is one
// table of texts, and the items are made from the tables.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <array>
#include <bit>
#include <cstddef>
#include <set>
#include <string>

#include "child_process.h"
#include "id_text.h"
#include "main_window/u_menu.h"
#include "main_window_fixture.h"
#include "message_box_catcher.h"
#include "settings_file.h"
#include "texts/interface_texts.h"
#include "toolkit.h"
#include "toolkit_routines.h"
#include "u_global.h"
#include "windows/u_hilfe.h"

namespace {

using test_support::SampleIni;

const QString kGermanMessage =
    QStringLiteral("Zur Änderung der Sprache muss\ndas Programm neu gestartet werden!");
const QString kEnglishMessage =
    QStringLiteral("To change the language,\nthe program must be restarted!");

// The program as started from `ini`, its main window shown and active.
class LanguageChoice : public test_support::MainWindowTest {
  protected:
    // The settings file is written by Start.
    LanguageChoice() : MainWindowTest(QByteArray()) {}
    void SetUp() override {}

    void Start(const QByteArray& ini) {
        ASSERT_TRUE(cwd_.Write(QStringLiteral("kelmora.ini"), ini));
        OpenWindow();
    }

    QByteArray SettingsFileBytes() const { return cwd_.Read(QStringLiteral("kelmora.ini")); }
};

struct Choice {
    const char* startLanguage;
    bool english;  // the item chosen: English, else Deutsch
};

class LanguageSwitch : public LanguageChoice, public testing::WithParamInterface<Choice> {};

// Choosing the language already in force does everything all the same.
INSTANTIATE_TEST_SUITE_P(Choices, LanguageSwitch,
                         testing::Values(Choice{"DEU", true}, Choice{"ENG", false},
                                         Choice{"DEU", false}, Choice{"ENG", true}));

TEST_P(LanguageSwitch, StoresTheCodeAndSaysSoInTheChosenLanguage) {
    const Choice& choice = GetParam();
    Start(SampleIni("/", "*.*", "3000", choice.startLanguage));
    const QByteArray before = SettingsFileBytes();
    const QString viewBefore = form_->Men_Ansicht->title();
    const QString code = QString::fromLatin1(choice.english ? "ENG" : "DEU");
    MessageBoxCatcher catcher;

    (choice.english ? form_->Men_English : form_->Men_Deutsch)->trigger();

    EXPECT_EQ(Settings.Sprache, code);
    EXPECT_EQ(form_->Men_English->isChecked(), choice.english);
    EXPECT_EQ(form_->Men_Deutsch->isChecked(), !choice.english);
    // The file is rewritten at once, with only the language line changed.
    QByteArray expected = before;
    expected.replace("Language=" + QByteArray(choice.startLanguage), "Language=" + code.toLatin1());
    EXPECT_EQ(SettingsFileBytes(), expected);
    EXPECT_EQ(catcher.MessageTexts(),
              QStringList{choice.english ? kEnglishMessage : kGermanMessage});
    EXPECT_TRUE(catcher.ErrorTexts().isEmpty());
    // The running interface keeps the texts of its start.
    EXPECT_EQ(form_->Men_Ansicht->title(), viewBefore);
    EXPECT_EQ(form_->Men_Deutsch->text(), QStringLiteral("Deutsch"));
    EXPECT_EQ(form_->Men_English->text(), QStringLiteral("English"));
}

// A field a table leaves out is an empty pointer, and its text silently
// empty; two tables under one code would hide one of them.
TEST(LanguageTables, EveryTableFillsEveryFieldUnderCodesOfItsOwn) {
    // Every field of a table is a text, so a table reads as a row of texts.
    constexpr std::size_t kFields = sizeof(InterfaceTexts) / sizeof(const char*);
    static_assert(sizeof(InterfaceTexts) == kFields * sizeof(const char*));
    // Qt's English needs no translation; every other text is there.
    constexpr std::size_t kQtTranslation =
        offsetof(InterfaceTexts, qtTranslation) / sizeof(const char*);
    std::set<std::string> codes;
    std::set<std::string> itemNames;
    ASSERT_GE(Languages().size(), 2U);
    for (const InterfaceTexts* language : Languages()) {
        const auto texts = std::bit_cast<std::array<const char*, kFields>>(*language);
        for (std::size_t i = 0; i < kFields; ++i) {
            SCOPED_TRACE(testing::Message() << "field " << i);
            ASSERT_NE(texts[i], nullptr) << language->languageCode;
            if (i != kQtTranslation) {
                EXPECT_STRNE(texts[i], "") << language->languageCode;
            }
        }
        EXPECT_TRUE(codes.insert(language->languageCode).second) << language->languageCode;
        EXPECT_TRUE(itemNames.insert(language->menuItemName).second) << language->menuItemName;
        EXPECT_EQ(LanguageOf(QString::fromLatin1(language->languageCode)), language);
    }
}

// The items are made from the tables, in their order; the two the window's
// design names keep their names, captions and members.
TEST_F(LanguageChoice, MenuHoldsOneItemPerLanguageTheDesignsTwoAmongThem) {
    Start(SampleIni());
    const QList<QAction*> items = form_->Men_HilfeUeber->actions();
    ASSERT_GT(items.size(), static_cast<qsizetype>(Languages().size()));
    for (std::size_t i = 0; i < Languages().size(); ++i) {
        const InterfaceTexts& language = *Languages()[i];
        const QAction& item = *items[static_cast<qsizetype>(i)];
        EXPECT_EQ(item.objectName(), QLatin1String(language.menuItemName));
        EXPECT_EQ(item.text(), QString::fromUtf8(language.menuCaption));
        EXPECT_TRUE(item.isCheckable());
    }
    EXPECT_TRUE(items[static_cast<qsizetype>(Languages().size())]->isSeparator());
    struct Named {
        const QAction* item;
        const char* name;
        const char* caption;
    };
    for (const Named& named : {Named{form_->Men_Deutsch, "Men_Deutsch", "Deutsch"},
                               Named{form_->Men_English, "Men_English", "English"}}) {
        ASSERT_NE(named.item, nullptr) << named.name;
        EXPECT_EQ(named.item->objectName(), QLatin1String(named.name));
        EXPECT_EQ(named.item->text(), QLatin1String(named.caption));
        EXPECT_TRUE(items.contains(named.item)) << named.name;
    }
}

TEST_F(LanguageChoice, HelpFollowsTheNewLanguageUnderTheOldCaptions) {
    Start(SampleIni("/", "*.*", "3000", "DEU"));
    {
        MessageBoxCatcher catcher;
        form_->Men_English->trigger();
    }
    QString memo;
    QString caption;
    QString button;
    QTimer::singleShot(0, form_.get(), [&] {
        if (!QTest::qWaitFor([] { return F_Hilfe && F_Hilfe->isActiveWindow(); })) {
            ADD_FAILURE() << "no active help window";
        }
        if (!F_Hilfe) return;
        memo = F_Hilfe->Mem_Hilfe->toPlainText();
        caption = F_Hilfe->Caption();
        button = F_Hilfe->Btn_Zurueck->text();
        F_Hilfe->Close();
    });
    form_->Men_Hilfe->trigger();

    EXPECT_TRUE(memo.startsWith(QStringLiteral("The program allows you to search")));
    EXPECT_EQ(caption, QStringLiteral("Hilfe"));
    EXPECT_EQ(button, QStringLiteral("Zurück"));
    EXPECT_EQ(form_->Men_Hilfe->text(), QStringLiteral("Hilfe"));
}

TEST_F(LanguageChoice, FileWithoutLanguageSectionGetsOneThatTheNextStartReads) {
    QByteArray ini = SampleIni();
    ini.replace("[Language]\r\nLanguage=DEU\r\n\r\n", "");
    Start(ini);
    ASSERT_EQ(Settings.Sprache, QString());
    // An unknown code leaves both marks as they were.
    EXPECT_FALSE(form_->Men_Deutsch->isChecked());
    EXPECT_FALSE(form_->Men_English->isChecked());
    MessageBoxCatcher catcher;

    form_->Men_English->trigger();

    EXPECT_TRUE(SettingsFileBytes().endsWith("\r\n\r\n[Language]\r\nLanguage=ENG\r\n"));
    EXPECT_EQ(SettingsFile(QStringLiteral("kelmora.ini"))
                  .ReadString(QStringLiteral("ENG"), QStringLiteral("ID3"), QString()),
              QStringLiteral("Help"));
    IniLesen();
    EXPECT_EQ(Settings.Sprache, QStringLiteral("ENG"));
    EXPECT_EQ(Settings.IDText[IdText::HelpTitle], QStringLiteral("Help"));
}

TEST_F(LanguageChoice, FileRemovedWhileRunningIsCreatedWithTheLanguageOnly) {
    Start(SampleIni());
    ASSERT_TRUE(QFile::remove(QStringLiteral("kelmora.ini")));
    MessageBoxCatcher catcher;

    form_->Men_English->trigger();

    EXPECT_EQ(SettingsFileBytes(), QByteArray("[Language]\r\nLanguage=ENG\r\n"));
    EXPECT_EQ(catcher.MessageTexts(), QStringList{kEnglishMessage});
}

// The code of the first check that failed, 0 when all hold.
int Check(const std::vector<std::pair<bool, int>>& checks) {
    for (const auto& [ok, code] : checks) {
        if (!ok) return code;
    }
    return 0;
}

// A settings file that cannot be read or rewritten ends the handler in the
// error dialog before the message; the marks and the code keep their new
// values, and the file is left as it was.
TEST_F(LanguageChoice, UnreadableFileGoesToTheErrorDialogWithoutMessage) {
    Start(SampleIni());
    ASSERT_TRUE(QFile::remove(QStringLiteral("kelmora.ini")));
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("kelmora.ini")));
    MessageBoxCatcher catcher;

    form_->Men_English->trigger();

    EXPECT_TRUE(catcher.MessageTexts().isEmpty());
    ASSERT_EQ(catcher.ErrorTexts().size(), 1);
    EXPECT_TRUE(catcher.ErrorTexts()[0].contains(QStringLiteral("kelmora.ini")));
    EXPECT_EQ(Settings.Sprache, QStringLiteral("ENG"));
    EXPECT_TRUE(form_->Men_English->isChecked());
    EXPECT_FALSE(form_->Men_Deutsch->isChecked());
    EXPECT_TRUE(QFileInfo(QStringLiteral("kelmora.ini")).isDir());
}

TEST_F(LanguageChoice, UnwritableFileGoesToTheErrorDialogWithoutMessage) {
    Start(SampleIni());
    const QByteArray before = SettingsFileBytes();
    // Readable for everyone, but nobody else may create the rewritten file
    // beside it; the child drops root's rights so that this holds in CI too.
    const QByteArray dir = QFile::encodeName(cwd_.Path());
    ASSERT_EQ(::chmod(dir.constData(), 0555), 0);
    ASSERT_EQ(
        ::chmod(QFile::encodeName(cwd_.FilePath(QStringLiteral("kelmora.ini"))).constData(), 0444),
        0);

    const int code = test_support::RunInChild(
        [this] {
            MessageBoxCatcher catcher;
            form_->Men_English->trigger();
            return Check(
                {{catcher.MessageTexts().isEmpty(), 10},
                 {catcher.ErrorTexts().size() == 1, 11},
                 {catcher.ErrorTexts().value(0).contains(QStringLiteral("kelmora.ini")), 12},
                 {Settings.Sprache == QStringLiteral("ENG"), 13},
                 {form_->Men_English->isChecked(), 14},
                 {!form_->Men_Deutsch->isChecked(), 15}});
        },
        /*asNobody=*/true);
    ::chmod(dir.constData(), 0755);

    EXPECT_EQ(code, 0) << "10: a message was shown, 11/12: no error dialog naming the file, "
                          "13-15: code or marks not kept";
    EXPECT_EQ(SettingsFileBytes(), before);
}

}  // namespace
