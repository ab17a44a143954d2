// The information pane for the selected result. Its details are gathered off
// this thread: a file that answers at once is drawn at once, one that does
// not (a mount that hangs) shows its heading, its directory and a note until
// its details come; a newer selection supersedes them.

#include <chrono>
#include <exception>

#include "file_details_gatherer.h"
#include "info_pane/info_pane.h"
#include "info_pane/rich_memo.h"
#include "main_window/u_menu.h"
#include "results_list/result_list_box.h"
#include "texts/interface_texts.h"
#include "u_global.h"

namespace {

// How long a selection waits for the details before it shows the note; well
// below what a user sees as a pause, and below the 20 ms events may wait in
// a search, as a selection change runs inside one.
constexpr auto kDetailsPatience = std::chrono::milliseconds(15);

}  // namespace

void TF_Menu::LB_ErgebnisseSelectionChange() {
    if (LB_Ergebnisse->Count() < 2) return;
    // The selection can be taken away (Ctrl+click); the pane then keeps
    // showing the last file.
    const int selected = LB_Ergebnisse->ItemIndex();
    if (selected < 0) return;
    const QByteArray line = LB_Ergebnisse->NativePath(selected);
    if (const auto gathered = dateiDetails_->Gather(line, kDetailsPatience)) {
        DateiDetailsZeigen(*gathered);
        return;
    }
    RichMemo pane(Mem_Vorschau);
    ShowFileDetailsPending(pane, line,
                           QString::fromUtf8(InterfaceTextsFor(Einstellungen.Sprache).dateiWartet));
}

void TF_Menu::DateiDetailsZeigen(const GatheredDetails& gathered) {
    if (gathered.error) std::rethrow_exception(gathered.error);
    RichMemo pane(Mem_Vorschau);
    ShowFileDetails(pane, gathered.details);
}

bool TF_Menu::DateiDetailsAusstehend() const { return dateiDetails_->Pending(); }
