// Takes a picture of the main window after a real search, without a display:
//
//   kelmora_screenshot SETTINGS_FILE DIRECTORY MASK OUTPUT.png
//
// It runs in a temporary working directory holding a copy of SETTINGS_FILE,
// searches DIRECTORY for MASK by clicking Start, selects the first result and
// saves the window as drawn.

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "directory_edit.h"
#include "result_list_box.h"
#include "screenshot_session.h"
#include "u_menu.h"

int main(int argc, char** argv) {
    ScreenshotSession session(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s SETTINGS_FILE DIRECTORY MASK OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QString directory = AbsoluteArgument(argv[2]);
    const QString mask = QString::fromLocal8Bit(argv[3]);
    const QString output = AbsoluteArgument(argv[4]);
    if (!session.ReadSettingsCopy(argv[1])) return 1;

    const auto form = CreateForm<TF_Menu>();
    form->show();
    if (!QTest::qWaitForWindowActive(form.get())) return 1;
    form->DirEdit->SetText(QDir::toNativeSeparators(directory));
    form->Edt_Maske->setText(mask);
    form->Edt_Maske->setFocus();
    QTest::keyClick(form->Edt_Maske, Qt::Key_Return);
    QTest::mouseClick(form->Btn_Start, Qt::LeftButton);
    if (form->LB_Ergebnisse->Count() > 1) form->LB_Ergebnisse->SetItemIndex(0);
    form->LB_Ergebnisse->setFocus();
    QTest::qWait(200);

    if (!SavePicture(*form, output)) return 1;
    std::printf("%s: %d lines\n", argv[4], form->LB_Ergebnisse->Count());
    return 0;
}
