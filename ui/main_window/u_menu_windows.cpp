// The help and about windows, opened modally from the menu. Each opening
// builds the window anew, so it shows the state of that moment, and frees it
// when it closes; the instance pointer empties itself with the window.

#include "main_window/u_menu.h"
#include "windows/u_hilfe.h"
#include "windows/u_ueber.h"

void TF_Menu::Men_HilfeClick() {
    auto form = CreateForm<TF_Hilfe>();
    F_Hilfe = form.get();
    form->ShowModal();
    form.reset();
}

void TF_Menu::Men_UeberClick() {
    auto form = CreateForm<TF_Ueber>();
    F_Ueber = form.get();
    form->ShowModal();
    form.reset();
}
