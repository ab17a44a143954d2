#pragma once

// Window tests with the main window open: MainWindowTest reads the settings
// file it was given and shows the window in SetUp, then drives it through
// MainWindowSession (Enter, Click, StartSearch, Lines). A suite that prepares
// something first (files to search, a hook, a global reset) overrides SetUp
// and calls OpenWindow at its end; one that starts from settings chosen in
// the test body passes none and writes them before OpenWindow.
//
//   class Search : public test_support::MainWindowTest {};
//   TEST_F(Search, FindsTheFile) {
//       ASSERT_TRUE(cwd_.Write(QStringLiteral("tree/a.txt"), "a"));
//       StartSearch(cwd_.FilePath(QStringLiteral("tree")), QStringLiteral("*.txt"));
//       EXPECT_EQ(Lines(), QStringList({cwd_.FilePath(QStringLiteral("tree/a.txt")), " "}));
//   }

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QList>
#include <QTextBlock>
#include <QTextEdit>
#include <memory>
#include <string_view>

#include "main_window/u_menu.h"
#include "main_window_session.h"
#include "result_lines.h"
#include "results_list/result_list_box.h"

namespace test_support {

class MainWindowTest : public testing::Test, protected MainWindowSession {
  protected:
    explicit MainWindowTest(const QByteArray& settings = SampleIni("", ""), QSize screen = {})
        : MainWindowSession(settings, screen) {}
    // QTemporaryDir cannot remove a name that is not UTF-8.
    ~MainWindowTest() override {
        for (const QByteArray& path : created_) ::unlink(path.constData());
    }

    void SetUp() override { OpenWindow(); }

    // Reads the settings and shows the window; a fatal failure when either
    // does not succeed.
    void OpenWindow() {
        ASSERT_TRUE(ReadSettings()) << "the settings file is missing or could not be read";
        ASSERT_TRUE(ShowWindow()) << "the main window did not become active";
    }

    // Creates the file at the native `path` (QFile cannot name one that is
    // not UTF-8) and appends it to the results list as the walk does.
    void AppendNative(const QByteArray& path) {
        ::mkdir(path.left(path.lastIndexOf('/')).constData(), 0755);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
        created_ << path;
        List().Lines().Append(std::string_view(path.constData(), std::size_t(path.size())));
    }

    // The first line of the information pane: the selected file's name.
    QString PaneHeading() const { return form_->Mem_Vorschau->document()->begin().text(); }

  private:
    QList<QByteArray> created_;
};

// The main window created, shown and expected to become active, for tests
// that open several windows or want one of their own.
inline std::unique_ptr<TF_Menu> ShownMainWindow() {
    std::unique_ptr<TF_Menu> form;
    EXPECT_TRUE(ShowMainWindow(form)) << "the main window did not become active";
    return form;
}

}  // namespace test_support
