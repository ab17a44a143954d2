#pragma once

// Makes the main window usable without a mouse and readable by screen
// readers, without changing a caption or the tab order:
//   - names for the controls without a caption of their own (directory field
//     and its chooser button, results list, information pane, status panels;
//     the mask field is named by its label), in the language of this start;
//   - keys: F5 Start (the mask field's editing is finished first, as by a
//     click), Escape Stop, Enter in the results list opens the file's folder,
//     Alt+Down in the directory field opens the chooser, F10 opens the menu
//     bar, F1 Hilfe, Ctrl+Q Ende (the list's own keys: result_context_menu.h).

class TF_Menu;

// Once, from FormCreate, after the captions are set.
void BarrierefreiEinrichten(TF_Menu& form);
