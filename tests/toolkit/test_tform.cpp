// The window base: the lifecycle handlers and the geometry convention the
// windows are written against, on real windows under the offscreen platform.

#include <gtest/gtest.h>

#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "message_box_catcher.h"
#include "tform.h"

namespace {

class ProbeForm : public TForm {
  public:
    int creates = 0;
    int activates = 0;
    int closes = 0;
    std::vector<QSize> resizes;  // client size seen by each FormResize
    bool throwInCreate = false;
    QString createdText;

  protected:
    void FormCreate() override {
        ++creates;
        createdText = QStringLiteral("set before the failure");
        if (throwInCreate) throw std::runtime_error("create failed");
        createdText = QStringLiteral("not reached");
    }
    void FormActivate() override { ++activates; }
    void FormResize() override { resizes.emplace_back(Width(), Height()); }
    void FormClose() override { ++closes; }
};

class ThrowingCreateForm : public ProbeForm {
  public:
    ThrowingCreateForm() { throwInCreate = true; }
};

// Runs `body` inside the window's modal loop and closes the window afterwards.
int ShowModalAndRun(TForm& form, const std::function<void()>& body) {
    QTimer::singleShot(0, &form, [&form, body] {
        body();
        form.Close();
    });
    return form.ShowModal();
}

TEST(TForm, GeometryReadsBackAtOnceWhileHiddenAndShown) {
    auto form = CreateForm<ProbeForm>();
    form->SetLeft(33);
    form->SetTop(44);
    form->SetWidth(357);
    form->SetHeight(211);
    EXPECT_EQ(form->Left(), 33);
    EXPECT_EQ(form->Top(), 44);
    EXPECT_EQ(form->Width(), 357);
    EXPECT_EQ(form->Height(), 211);
    EXPECT_EQ(form->Client()->geometry(), QRect(0, 0, 357, 211));

    ShowModalAndRun(*form, [&] {
        // Left/Top stay the frame's position once the window has a frame.
        EXPECT_EQ(form->Left(), 33);
        EXPECT_EQ(form->Top(), 44);
        EXPECT_EQ(form->pos(), QPoint(33, 44));
        EXPECT_EQ(form->Width(), 357);
        EXPECT_EQ(form->Height(), 211);
        form->SetWidth(400);
        form->SetTop(10);
        EXPECT_EQ(form->Width(), 400);
        EXPECT_EQ(form->Top(), 10);
        EXPECT_EQ(form->Client()->size(), QSize(400, 211));
    });
}

// A menu bar must not eat into the client area the windows lay out by
// numbers: Height stays the area below it, also when menus arrive after the
// size was set.
TEST(TForm, MenuBarSitsAboveTheClientArea) {
    auto form = CreateForm<ProbeForm>();
    form->SetWidth(300);
    form->SetHeight(200);
    QMenuBar* menu = form->MainMenu();
    menu->addMenu(QStringLiteral("&Datei"))->addAction(QStringLiteral("Ende"));
    menu->addMenu(QStringLiteral("&Hilfe"));

    ShowModalAndRun(*form, [&] {
        const int menuHeight = menu->height();
        EXPECT_GT(menuHeight, 0);
        EXPECT_EQ(menu->geometry(), QRect(0, 0, 300, menuHeight));
        EXPECT_EQ(form->Height(), 200);
        EXPECT_EQ(form->Client()->geometry(), QRect(0, menuHeight, 300, 200));
        EXPECT_EQ(form->height(), 200 + menuHeight);

        form->SetHeight(150);
        EXPECT_EQ(form->Height(), 150);
        EXPECT_EQ(form->Client()->geometry(), QRect(0, menuHeight, 300, 150));
        EXPECT_EQ(form->resizes.back(), QSize(300, 150));
    });
}

TEST(TForm, LifecycleHandlersRunAtTheirEvents) {
    auto form = CreateForm<ProbeForm>();
    EXPECT_EQ(form->creates, 1);
    form->SetWidth(250);
    form->SetHeight(120);
    EXPECT_TRUE(form->resizes.empty()) << "a hidden window reports its size when shown";

    int activatesWhileShown = 0;
    std::size_t resizesAtShow = 0;
    ShowModalAndRun(*form, [&] {
        // The platform reports the activation shortly after the showing.
        QTest::qWaitFor([&] { return form->activates >= 1; });
        activatesWhileShown = form->activates;
        resizesAtShow = form->resizes.size();
        form->SetWidth(260);
    });

    EXPECT_EQ(form->creates, 1);
    EXPECT_GE(activatesWhileShown, 1);
    ASSERT_GE(resizesAtShow, 1U);
    EXPECT_EQ(form->resizes.at(resizesAtShow - 1), QSize(250, 120));
    EXPECT_EQ(form->resizes.back(), QSize(260, 120));
    EXPECT_EQ(form->closes, 1);
    EXPECT_FALSE(form->isVisible());
}

// The main window relies on FormActivate when a window or a message opened
// from it has closed; the desktop hands the activation back to the opener.
TEST(TForm, ActivatesAgainAfterAModalWindowOrBoxCloses) {
    auto form = CreateForm<ProbeForm>();
    int first = 0;
    int afterWindow = 0;
    ShowModalAndRun(*form, [&] {
        QTest::qWaitFor([&] { return form->activates >= 1; });
        first = form->activates;
        auto other = CreateForm<ProbeForm>();
        ShowModalAndRun(*other, [&] { QTest::qWaitFor([&] { return other->activates >= 1; }); });
        QTest::qWaitFor([&] { return form->activates > first; });
        afterWindow = form->activates;

        MessageBoxCatcher catcher;
        toolkit::MessageBox(QStringLiteral("Hinweis"));
        QTest::qWaitFor([&] { return form->activates > afterWindow; });
    });
    EXPECT_GE(first, 1);
    EXPECT_GT(afterWindow, first);
    EXPECT_GT(form->activates, afterWindow);
}

TEST(TForm, ShowModalCanRunAgainAfterClose) {
    auto form = CreateForm<ProbeForm>();
    ShowModalAndRun(*form, [] {});
    ShowModalAndRun(*form, [] {});
    EXPECT_EQ(form->closes, 2);
    EXPECT_EQ(form->creates, 1);
}

// A failing FormCreate goes to the error report; what it had done stays and
// the window is still created.
TEST(TForm, ExceptionInAHandlerGoesToTheErrorDialog) {
    MessageBoxCatcher catcher;
    auto form = CreateForm<ThrowingCreateForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(catcher.ErrorTexts(), QStringList{QStringLiteral("create failed")});
    EXPECT_EQ(form->createdText, QStringLiteral("set before the failure"));
    EXPECT_FALSE(toolkit::Terminated());
}

TEST(TForm, EscapeAndReturnDoNotCloseTheWindow) {
    auto form = CreateForm<ProbeForm>();
    ShowModalAndRun(*form, [&] {
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QTest::keyClick(form.get(), Qt::Key_Return);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->closes, 0);
    });
}

TEST(TForm, ToolWindowIsFixedForTheUserButSizableInCode) {
    auto form = CreateForm<ProbeForm>();
    form->MakeToolWindow(false);
    form->SetWidth(320);
    form->SetHeight(180);
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowSystemMenuHint));
    EXPECT_EQ(form->minimumSize(), QSize(320, 180));
    EXPECT_EQ(form->maximumSize(), QSize(320, 180));

    ShowModalAndRun(*form, [&] {
        EXPECT_EQ(form->Width(), 320);
        EXPECT_EQ(form->Height(), 180);
    });

    auto withClose = CreateForm<ProbeForm>();
    withClose->MakeToolWindow(true);
    EXPECT_TRUE(withClose->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(withClose->windowFlags().testFlag(Qt::WindowMinMaxButtonsHint));
}

}  // namespace
