// Actions on the results list: open in the file manager, show or hide the
// information pane, sort.

#include "u_menu.h"

void TF_Menu::LB_ErgebnisseDblClick() {}

void TF_Menu::Men_DateiInfoClick() {}

void TF_Menu::Men_SortClick() {}
