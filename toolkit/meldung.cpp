#include "toolkit.h"
#include "toolkit_routines.h"

// The box shows the texts up to the last non-empty one, so empty texts in
// front of it stay as empty lines. With nothing to say there is neither a box
// nor a tone.
void Meldung(bool ton, const QString& zeile1, const QString& zeile2, const QString& zeile3) {
    int lines = 0;
    if (!zeile3.isEmpty()) {
        lines = 3;
    } else if (!zeile2.isEmpty()) {
        lines = 2;
    } else if (!zeile1.isEmpty()) {
        lines = 1;
    }
    if (lines == 0) return;

    if (ton) Signalton(880, 250);

    const QChar cr(13);
    QString text = zeile1;
    if (lines >= 2) text += cr + zeile2;
    if (lines == 3) text += cr + zeile3;
    toolkit::MessageBox(text);
}
