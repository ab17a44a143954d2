// The help and about windows, opened modally from the menu.

#include "u_menu.h"

void TF_Menu::Men_HilfeClick() {}

void TF_Menu::Men_UeberClick() {}
