// The information pane for the selected result. Its details are asked for
// off this thread: a file that answers at once is drawn at once, one that
// does not (a mount that hangs) shows its heading, its directory and a note
// until its details come; a newer selection supersedes them.

#include <exception>

#include "file_details.h"
#include "file_system_questions.h"
#include "info_pane/info_pane.h"
#include "info_pane/rich_memo.h"
#include "main_window/u_menu.h"
#include "results_list/result_list_box.h"
#include "texts/interface_texts.h"
#include "toolkit.h"
#include "u_global.h"

void TF_Menu::LB_ErgebnisseSelectionChange() {
    if (LB_Ergebnisse->Count() < 2) return;
    // The selection can be taken away (Ctrl+click); the pane then keeps
    // showing the last file.
    const int selected = LB_Ergebnisse->ItemIndex();
    if (selected < 0) return;
    const QByteArray line = LB_Ergebnisse->NativePath(selected);
    // Within the patience the answer is drawn before Ask returns; a late one
    // comes through the event loop, where an error it carries goes to the
    // program's handler.
    const bool answered = fileDetails_->Ask<GatheredDetails>(
        line, [line] { return GatherFileDetailsCatching(line); },
        [this](const GatheredDetails& gathered) {
            toolkit::RunGuarded([this, &gathered] { ShowGatheredDetails(gathered); });
        });
    if (answered) return;
    RichMemo pane(Mem_Vorschau);
    ShowFileDetailsPending(pane, line,
                           QString::fromUtf8(InterfaceTextsFor(Settings.Sprache).fileWaits));
}

void TF_Menu::ShowGatheredDetails(const GatheredDetails& gathered) {
    if (gathered.error) std::rethrow_exception(gathered.error);
    RichMemo pane(Mem_Vorschau);
    ShowFileDetails(pane, gathered.details);
}

bool TF_Menu::FileDetailsPending() const { return fileDetails_->Waiting(); }
