// The information pane for the selected result.

#include "info_pane.h"
#include "result_list_box.h"
#include "rich_memo.h"
#include "u_menu.h"

void TF_Menu::LB_ErgebnisseSelectionChange() {
    if (LB_Ergebnisse->Count() < 2) return;
    // The selection can be taken away (Ctrl+click); the pane then keeps
    // showing the last file.
    const int selected = LB_Ergebnisse->ItemIndex();
    if (selected < 0) return;
    RichMemo pane(Mem_Vorschau);
    ShowFileInfo(pane, LB_Ergebnisse->NativePath(selected));
}
