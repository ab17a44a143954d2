// The language items of the Hilfe menu.

#include "u_menu.h"

void TF_Menu::Men_DeutschClick() {}

void TF_Menu::Men_EnglishClick() {}
