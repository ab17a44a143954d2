// The information pane for the selected result.

#include "u_menu.h"

void TF_Menu::LB_ErgebnisseSelectionChange() {}
