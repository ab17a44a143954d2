/*
 * Steps a test through the program's start and use: read the settings, create the window, then
 * send it key and mouse events through QTest. The functions that enter text, click Start or read
 * the list go through form_, so CreateWindow() or ShowWindow() has to come first.
 */
#include "main_window_session.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "main_window/u_menu.h"
#include "results_list/result_list_box.h"
#include "toolkit.h"
#include "toolkit_routines.h"
#include "u_global.h"
#include "widgets/directory_edit.h"

namespace test_support {

namespace {

// The old window is destroyed before the new one is built; a plain assignment would keep both
// alive for a moment.
void CreateShown(std::unique_ptr<TF_Menu>& form) {
    form.reset();
    form = CreateForm<TF_Menu>();
    form->show();
}

}  // namespace

bool ShowMainWindow(std::unique_ptr<TF_Menu>& form) {
    CreateShown(form);
    return QTest::qWaitForWindowActive(form.get());
}

// An invalid size, the default, sets nothing, and set_ keeps the destructor from clearing an
// override this object did not make.
MainWindowSession::ScreenSizeOverride::ScreenSizeOverride(QSize size) : set_(size.isValid()) {
    if (set_) toolkit::SetScreenSizeOverride(size);
}

MainWindowSession::ScreenSizeOverride::~ScreenSizeOverride() {
    if (set_) toolkit::SetScreenSizeOverride(QSize());
}

MainWindowSession::MainWindowSession(const QByteArray& settings, QSize screen)
    : cwd_(settings), screen_(screen) {}

// Out of line: TF_Menu is complete here.
MainWindowSession::~MainWindowSession() = default;

bool MainWindowSession::ReadSettings() {
    // The outcome is read from flags in the global Settings.
    IniLesen();
    return !Settings.IniMissing && !Settings.IniFailed;
}

void MainWindowSession::CreateWindow() { CreateShown(form_); }

bool MainWindowSession::ShowWindow() { return ShowMainWindow(form_); }

void MainWindowSession::Enter(const QString& directory, const QString& mask) {
    form_->DirEdit->SetText(directory);
    form_->Edt_Maske->setFocus();
    form_->Edt_Maske->setText(mask);
    // Setting the text alone sends no key event; Return is what finishes the entry.
    QTest::keyClick(form_->Edt_Maske, Qt::Key_Return);
}

void MainWindowSession::Click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

void MainWindowSession::StartSearch(const QString& directory, const QString& mask) {
    Enter(directory, mask);
    Click(form_->Btn_Start);
}

// The reference is valid only until the window is replaced or destroyed.
ResultListBox& MainWindowSession::List() const { return *form_->LB_Ergebnisse; }

QStringList MainWindowSession::Lines() const {
    QStringList lines;
    for (int i = 0; i < List().Count(); ++i) lines << List().Line(i);
    return lines;
}

}  // namespace test_support
