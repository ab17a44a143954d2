#pragma once

// The results list's plain keys (its context menu's keys, Ctrl+C, Ctrl+Enter,
// the Menu key and Shift+F10: result_context_menu.h):
//   - as in a desktop list box, while no line is selected the first Up or Down
//     selects the line with the focus mark (the first line, once the list has
//     the focus) instead of moving past it;
//   - Enter, on the main keys or the keypad, is a double click (DblClick):
//     the main window opens the file's folder.

class ResultListBox;

// Once, from the main window's FormCreate.
void SetUpResultKeys(ResultListBox& list);
