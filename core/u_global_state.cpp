// The program-wide state with its values at program start; IniLesen fills it.

#include "u_global.h"

QString ProgTitel;
QString ProgVersion;
QString ProgCopyright;
std::int32_t ScreenWidth = 0;
std::int32_t ScreenHeight = 0;
bool IniMissing = false;
bool IniFehler = false;
std::int32_t SplashZeit = 0;
QString AktDir;
QString AktMaske;
bool Abbruch = false;
bool DateiInfo = true;
QString Sprache;
std::array<QString, 21> IDText;
