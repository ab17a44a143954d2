// Places every control from the client size; later rows use what earlier rows set.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "main_window/u_menu.h"
#include "results_list/result_list_box.h"
#include "toolkit.h"
#include "widgets/control_edges.h"
#include "widgets/directory_edit.h"

void TF_Menu::FormResize() {
    const int w = Width();
    const int h = Height();

    Pan_ZahlSize->setGeometry(Pan_ZahlSize->x(), h - 20, Pan_ZahlSize->width(), 20);
    Pan_ZeitText->setGeometry(w - 60, Pan_ZahlSize->y(), 60, 20);
    // One pixel of overlap with the legend panel, as designed.
    Pan_Zeit->setGeometry(Pan_ZeitText->x() - 55 + 1, Pan_ZahlSize->y(), 55, 20);

    Btn_Start->setGeometry(5, 8, 75, 25);
    ChkB_Rekursiv->setGeometry(Right(Btn_Start) + 13, Btn_Start->y(), 150, Btn_Start->height());
    Btn_Stop->setGeometry(Btn_Start->x(), Bottom(Btn_Start) + 10, Btn_Start->width(),
                          Btn_Start->height());
    Btn_ListeDel->setGeometry(ChkB_Rekursiv->x(), Btn_Stop->y(), Btn_Stop->width(),
                              Btn_Stop->height());
    DirEdit->setGeometry(Right(Btn_ListeDel) + 20, Btn_ListeDel->y(), 400, Btn_ListeDel->height());
    Edt_Maske->setGeometry(DirEdit->x() + 27, Bottom(DirEdit) + 8, DirEdit->width() - 27,
                           DirEdit->height());
    Lbl_Maske->setGeometry(Edt_Maske->x() - 75, Edt_Maske->y(), 70, Edt_Maske->height());

    // 0.73 in double and 0.25 in single precision, as the widths were always computed.
    const int listTop = Bottom(Lbl_Maske) + 8;
    LB_Ergebnisse->setGeometry(Btn_Start->x(), listTop, toolkit::RoundHalfEven(w * 0.73),
                               Pan_ZahlSize->y() - listTop - 8);
    LB_Ergebnisse->SetScrollWidth(2000);
    Mem_Vorschau->setGeometry(Right(LB_Ergebnisse) + 5, LB_Ergebnisse->y(),
                              toolkit::RoundHalfEven(static_cast<float>(w) * 0.25f),
                              LB_Ergebnisse->height());
}
