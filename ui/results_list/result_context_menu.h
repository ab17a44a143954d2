#pragma once

// The results list's context menu and its keys, added to the main window
// without touching its menus, double click or Enter:
//   - right click on a line (it becomes the selection first), the Menu key or
//     Shift+F10 on the selected line open the menu: Open (the default), Open
//     with…, Show in file manager, Properties, Copy path, Copy name, Copy
//     folder path, Copy file, Move to Trash, Save list as…, Save list with
//     details…; on a separator line or without a line only the two saves;
//   - a file moved to the trash leaves the list (every line naming it), no
//     other line is selected, the pane is emptied if it showed the file, and
//     the status line keeps what the search reported;
//   - Ctrl+C copies the selected path, Ctrl+Enter opens the selected file
//     (the plain arrows and Enter: result_list_keys.h).
// Texts in the language it is handed, the language of this start.

class QTextEdit;
class ResultListBox;
struct InterfaceTexts;

// Once, from the main window's FormCreate; `pane` is the information pane.
// `language` (a table of texts/interface_texts.h, alive as long as the
// program) writes the menu and every message of its actions.
void SetUpResultMenu(ResultListBox& list, QTextEdit& pane, const InterfaceTexts& language);
