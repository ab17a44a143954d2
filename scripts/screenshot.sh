#!/usr/bin/env bash
# Builds Kelmora and saves pictures of every window, drawn offscreen by the
# real windows, into docs/screenshots/:
#   splash.png                    the splash window
#   main-text-{en,de}.png         the main window after a search, with the
#                                 information pane of a text file
#   main-pe-{en,de}.png           ... of a Windows program with version info
#   main-scale2-en.png            the first at QT_SCALE_FACTOR=2
#   context-menu-en.png           the results list's context menu, open
#   help-{en,de}.png, about-{en,de}.png   as the menu opens them
# The searches run over a small demo tree made for the purpose.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMORA_BUILD_TOOLS=ON >/dev/null
cmake --build build -j"$(nproc)" --target kelmora_screenshot kelmora_screenshot_help_about \
  kelmora_screenshot_splash kelmora_make_sample_pe

out=docs/screenshots
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
trap 'rm -rf "$work" "$demo"' EXIT
# A fixed place, so the paths in the pictures read the same on every run.
demo=/tmp/kelmora-demo
rm -rf "$demo"
mkdir -p "$demo/Berichte/2026" "$demo/Notizen" "$demo/Programme"
printf '%s\r\n' "Kelmora demo" "============" "" "Find files by name mask," \
  "see their size, times and first lines." >"$demo/liesmich.txt"
printf '%s\n' "Quarterly summary" "" "Sales   +4 %" "Costs   -2 %" >"$demo/Berichte/2026/summary.txt"
printf '%s\n' "Milk" "Bread" >"$demo/Notizen/einkauf.txt"
printf '%s\n' "Call the printer service" >"$demo/Notizen/todo.txt"
build/tools/kelmora_make_sample_pe "$demo/Programme/reportgen.exe"
printf 'MZ' >"$demo/Programme/setup.exe"

# The sample settings in each language (CR LF kept).
sed 's/^Language=DEU\r$/Language=ENG\r/' data/kelmora.ini >"$work/en.ini"
cp data/kelmora.ini "$work/de.ini"

build/tools/kelmora_screenshot_splash "$work/en.ini" "$out/splash.png"
for lang in en de; do
  build/tools/kelmora_screenshot "$work/$lang.ini" "$demo" '*.txt' "$out/main-text-$lang.png"
  build/tools/kelmora_screenshot "$work/$lang.ini" "$demo/Programme" 'report*.exe' \
    "$out/main-pe-$lang.png"
  build/tools/kelmora_screenshot_help_about "$work/$lang.ini" "$out/help-$lang.png" \
    "$out/about-$lang.png"
done
build/tools/kelmora_screenshot "$work/en.ini" "$demo" '*.txt' "$out/context-menu-en.png" \
  context-menu
QT_SCALE_FACTOR=2 build/tools/kelmora_screenshot "$work/en.ini" "$demo" '*.txt' \
  "$out/main-scale2-en.png"
