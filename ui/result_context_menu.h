#pragma once

// The results list's context menu and its keys, added to the main window
// without touching its menus, double click or Enter:
//   - right click on a line (it becomes the selection first), the Menu key or
//     Shift+F10 on the selected line open the menu: Open (the default), Show
//     in file manager, Copy path, Copy name, Copy folder path, Save list as…;
//     on a separator line or without a line only Save list as…;
//   - Ctrl+C copies the selected path, Ctrl+Enter opens the selected file.
// Texts in the language of this start.

class ResultListBox;

// Once, from the main window's FormCreate.
void ErgebnisMenueEinrichten(ResultListBox& list);
