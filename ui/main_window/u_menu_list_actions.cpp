// Actions on the results list: open in the file manager, show or hide the
// information pane, sort.

#include <QAction>
#include <QTextEdit>

#include "desktop/file_manager.h"
#include "main_window/u_menu.h"
#include "results_list/result_list_box.h"
#include "texts/interface_texts.h"
#include "toolkit.h"
#include "u_global.h"

void TF_Menu::LB_ErgebnisseDblClick() {
    if (LB_Ergebnisse->Count() < 2) return;
    const int selected = LB_Ergebnisse->ItemIndex();
    if (selected < 0) return;
    file_manager::ShowItem(LB_Ergebnisse->NativePath(selected),
                           InterfaceTextsFor(Settings.Sprache));
}

void TF_Menu::Men_DateiInfoClick() {
    // Only the list's width changes; its place, its height and the pane's
    // geometry stay as the layout set them.
    if (Settings.DateiInfo) {
        Mem_Vorschau->hide();
        LB_Ergebnisse->resize(Width() - 10, LB_Ergebnisse->height());
        Men_DateiInfo->setChecked(false);
        Settings.DateiInfo = false;
    } else {
        Mem_Vorschau->show();
        LB_Ergebnisse->resize(toolkit::RoundHalfEven(Width() * 0.73), LB_Ergebnisse->height());
        Men_DateiInfo->setChecked(true);
        Settings.DateiInfo = true;
    }
}

void TF_Menu::Men_SortClick() {
    LB_Ergebnisse->SetSorted(true);
    Men_Sort->setChecked(true);
}
