// The program-wide settings with their values at program start; IniLesen
// fills them.

#include "u_global.h"

TEinstellungen Einstellungen;
