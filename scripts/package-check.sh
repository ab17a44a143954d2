#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine with apt-get, starts
# the installed launcher for a throw-away home directory and checks that the
# settings file appears and the main window opens; then runs lintian on the
# package and the desktop-entry and AppStream validators on the installed
# files. The package is removed again at the end. The installed program must
# carry every protection of Debian's build flags (hardening-check, lintian).
#
# Installing must never change which program opens folders: the desktop entry
# names no MIME type (an entry listing inode/directory becomes the folder
# handler wherever no mimeapps list names one), which the check asks on a
# desktop that names its file manager and on a bare one that names none. A
# folder reaches Kelmora through "Open with other application", the command
# line, or the KDE file manager's service menu, which the package installs.
#
# Three starts, because each proves something the others cannot:
#  - offscreen (QT_QPA_PLATFORM=offscreen), with the tests' window driver, a
#    generic Qt plugin that Qt loads into the unchanged program on request
#    (QT_QPA_GENERIC_PLUGINS): it reports the splash and the main window with
#    their sizes and the directory and mask fields, and then closes the main
#    window through Datei, Ende, so the program must also end cleanly; the
#    launcher gets a folder and a mask, which must reach the fields;
#  - under Xvfb with the X11 platform plugin the package depends on: xdotool
#    finds the main window "Kelmora", 950 pixels wide, on the X server, which
#    shows the installed program and its dependencies open a real window;
#  - on Wayland (the recommended qt6-wayland plugin), on weston's headless
#    backend, with the window driver again: the main window appears and the
#    program ends cleanly through Datei, Ende.
# None needs anything in the program that exists only for tests.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
scripts/build.sh

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

passed=0
check() {
    printf 'ok: %s\n' "$1"
    passed=$((passed + 1))
}
die() {
    printf 'FAILED: %s\n' "$1" >&2
    printf 'package-check: %d passed, 1 failed\n' "$passed"
    exit 1
}

rm -f build/kelmora_*.deb
(cd build && cpack -G DEB >/dev/null) || die "cpack -G DEB"
debs=(build/kelmora_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || die "cpack made no single kelmora_*.deb"
deb=${debs[0]}
check "built $deb"

work=$(mktemp -d)
installed_here=
weston_pid=
cleanup() {
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
    # A check that fails half-way still leaves the machine without the package.
    if [ -n "$installed_here" ] && [ -e /usr/bin/kelmora ]; then
        DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get purge -y kelmora >/dev/null 2>&1
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# A desktop with a file manager that its own mimeapps list makes the default
# for folders, as GNOME, KDE and Xfce do; asked before and after installing.
desktop=$work/desktop
mkdir -p "$desktop/data/applications" "$desktop/home"
printf '[Desktop Entry]\nType=Application\nName=Files\nExec=files %%U\nMimeType=inode/directory;\n' \
    >"$desktop/data/applications/files.desktop"
printf '[Default Applications]\ninode/directory=files.desktop\n' \
    >"$desktop/data/applications/testdesk-mimeapps.list"
update-desktop-database "$desktop/data/applications"
folder_default() {
    env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CONFIG_DIRS HOME="$desktop/home" \
        XDG_CURRENT_DESKTOP=TestDesk XDG_DATA_DIRS="$desktop/data:/usr/local/share:/usr/share" \
        xdg-mime query default inode/directory
}
# A bare session (openbox, i3, sway, a plain X session): no desktop name, no
# mimeapps list, only the system's desktop entries.
mkdir -p "$desktop/bare-home"
bare_folder_default() {
    env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CONFIG_DIRS -u XDG_CURRENT_DESKTOP \
        -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID HOME="$desktop/bare-home" \
        XDG_DATA_DIRS=/usr/local/share:/usr/share xdg-mime query default inode/directory
}
folder_default_before=$(folder_default)
[ "$folder_default_before" = files.desktop ] ||
    die "the stand-in desktop's default for folders is '$folder_default_before', not files.desktop"
bare_default_before=$(bare_folder_default)

installed_here=1
# With the recommended Wayland plugin, which the Wayland start needs.
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --install-recommends \
    --reinstall "./$deb" || die "apt-get install ./$deb"
launcher=$(command -v kelmora-launcher) || die "kelmora-launcher is not on PATH"
check "installed, launcher at $launcher"

[ "$(folder_default)" = "$folder_default_before" ] ||
    die "installing made '$(folder_default)' the default for folders"
[ "$(bare_folder_default)" = "$bare_default_before" ] ||
    die "installing made '$(bare_folder_default)' the folder default of a bare session (was '$bare_default_before')"
! grep -q '^MimeType=' /usr/share/applications/org.example.Kelmora.desktop ||
    die "the desktop entry names MIME types, which makes it a handler where no default is set"
grep -qx 'MimeType=inode/directory;' /usr/share/kio/servicemenus/org.example.Kelmora.desktop ||
    die "no service menu entry for folders"
check "folder defaults unchanged: '$folder_default_before' on a desktop naming one, '$bare_default_before' on a bare session; service menu for folders installed"

# Built as Debian builds its packages (CMakeLists.txt): hardening-check ends
# with a failure when the installed program lacks one of its five protections.
# Control-flow integrity (IBT, SHSTK) is left out: it takes every object
# linked in, and Debian 12's own start files (Scrt1.o, crti.o) lack it, so no
# program built on Debian 12 has it (nor do its build flags ask for it).
hardening-check --nocfprotection /usr/bin/kelmora >"$work/hardening.txt" 2>&1 || {
    cat "$work/hardening.txt" >&2
    die "hardening-check finds a protection missing in /usr/bin/kelmora"
}
cat "$work/hardening.txt"
check "hardening-check finds every protection in /usr/bin/kelmora"

kelmora --help >"$work/help.txt" || die "kelmora --help ended with status $?"
head -n 1 "$work/help.txt" | grep -q '^Usage: kelmora \[--start\] \[DIRECTORY \[MASK\]\]$' ||
    die "kelmora --help shows no usage line"
check "kelmora --help"

# Start 1: offscreen, a German locale, a folder (relative to where the
# launcher starts) and a mask on the command line.
cmake --build build --target kelmora_window_driver >/dev/null || die "building the window driver"
home=$work/offscreen
mkdir -p "$home" "$work/Ordner mit Blank"
settings=$home/.config/kelmora/kelmora.ini
plugins=$PWD/build/tests/app/driver_plugins
status=0
(cd "$work" && env -u XDG_CONFIG_HOME -u LC_ALL -u LC_MESSAGES HOME="$home" LANG=de_DE.UTF-8 \
    QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$plugins" \
    QT_QPA_GENERIC_PLUGINS=kelmorawindowdriver KELMORA_DRIVER_CLOSE=menu KELMORA_DRIVER_FIELDS=1 \
    timeout 60 "$launcher" "Ordner mit Blank" '*.txt') >"$work/offscreen.log" 2>&1 || status=$?
[ -s "$settings" ] || die "no settings file at $settings"
grep -q $'^AktDir='"$home"$'\r$' "$settings" || die "start directory in $settings is not $home"
grep -q $'^Language=DEU\r$' "$settings" || die "language in $settings is not DEU for LANG=de_DE.UTF-8"
check "first start wrote $settings (home as start directory, German)"
if [ "$status" -ne 0 ] || ! grep -q '^splash ' "$work/offscreen.log" ||
    ! grep -qx 'main 950x500' "$work/offscreen.log"; then
    cat "$work/offscreen.log" >&2
    die "offscreen: no splash and main window 950x500 seen, or no clean end (status $status)"
fi
check "offscreen: splash, then the main window at 950x500, closed by Datei, Ende"
if ! grep -qxF "directory $work/Ordner mit Blank" "$work/offscreen.log" ||
    ! grep -qxF 'mask *.txt' "$work/offscreen.log"; then
    cat "$work/offscreen.log" >&2
    die "offscreen: the folder and mask given to the launcher are not in the fields"
fi
check "offscreen: the folder and mask given to the launcher fill the directory and mask fields"

# The installed desktop entry's Exec, run as a desktop runs it: started from
# the menu (%f gives nothing) the program waits for Start, so the settings
# keep their directory; with a folder handed over the search starts at once
# and stores that folder.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/org.example.Kelmora.desktop)
[[ $exec_line == *--start* ]] || die "the desktop entry's Exec ($exec_line) does not start the search"
read -ra exec_words <<<"${exec_line//%f/}"
for folder in "" "$work/Ordner mit Blank"; do
    (cd "$work" && env -u XDG_CONFIG_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
        QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=kelmorawindowdriver KELMORA_DRIVER_CLOSE=menu \
        timeout 60 "${exec_words[@]}" ${folder:+"$folder"}) >"$work/exec.log" 2>&1 ||
        { cat "$work/exec.log" >&2; die "the desktop entry's Exec with '$folder' did not end cleanly"; }
    grep -q $'^AktDir='"${folder:-$home}"$'\r$' "$settings" ||
        die "after the desktop entry's Exec with '$folder' the stored directory is not ${folder:-$home}"
done
check "desktop entry: a folder handed over is searched at once (--start), a start from the menu waits"

# Start 2: the X11 platform on Xvfb, an English locale, XDG_CONFIG_HOME set.
home=$work/x11
mkdir -p "$home"
HOME=$home XDG_CONFIG_HOME=$home/xdg LANG=C.UTF-8 \
    xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
        "$1" >"$2" 2>&1 &
        pid=$!
        found=
        for _ in $(seq 150); do
            for id in $(xdotool search --onlyvisible --name "^Kelmora\$" 2>/dev/null); do
                if xdotool getwindowgeometry "$id" | grep -q "Geometry: 950x"; then found=$id; fi
            done
            [ -n "$found" ] && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.2
        done
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        [ -n "$found" ]
    ' check-x11 "$launcher" "$work/x11.log" || {
    cat "$work/x11.log" >&2
    die "no main window 'Kelmora' 950 pixels wide appeared under Xvfb"
}
grep -q $'^Language=ENG\r$' "$home/xdg/kelmora/kelmora.ini" || die "no English settings file under XDG_CONFIG_HOME"
check "main window opened on the X server (Xvfb), settings under XDG_CONFIG_HOME, English"

# Start 3: Wayland, on weston's headless backend with a runtime directory of
# its own.
home=$work/wayland
runtime=$work/runtime
mkdir -p "$home"
mkdir -m 700 "$runtime"
command -v weston >/dev/null || die "weston is not installed (scripts/install-deps.sh test)"
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket=kelmora-check \
    --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
    [ -S "$runtime/kelmora-check" ] && break
    sleep 0.1
done
[ -S "$runtime/kelmora-check" ] || {
    cat "$work/weston.log" >&2
    die "weston did not start"
}
status=0
env -u DISPLAY HOME="$home" LANG=C.UTF-8 XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=kelmora-check \
    QT_QPA_PLATFORM=wayland QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=kelmorawindowdriver \
    KELMORA_DRIVER_CLOSE=menu timeout 60 "$launcher" >"$work/wayland.log" 2>&1 || status=$?
kill "$weston_pid" 2>/dev/null
wait "$weston_pid" 2>/dev/null || true
weston_pid=
if [ "$status" -ne 0 ] || ! grep -q '^main ' "$work/wayland.log"; then
    cat "$work/wayland.log" >&2
    die "Wayland: no main window seen, or no clean end (status $status)"
fi
check "Wayland (weston, headless): $(grep '^main ' "$work/wayland.log"), closed by File, Exit, status 0"

lintian --fail-on error,warning "$deb" || die "lintian $deb"
check "lintian finds no error or warning"
# What Debian's build flags and strip give, which lintian tells only as
# information: none of it may be missing.
unhardened=$(lintian -I --pedantic --tags hardening-no-pie,hardening-no-relro,hardening-no-bindnow,hardening-no-fortify-functions,binary-has-unneeded-section "$deb") ||
    die "lintian -I $deb"
[ -z "$unhardened" ] || die "lintian: $unhardened"
check "lintian finds no missing hardening and no unneeded section"

desktop-file-validate /usr/share/applications/org.example.Kelmora.desktop || die "desktop-file-validate"
check "desktop entry valid"
appstreamcli validate --no-net /usr/share/metainfo/org.example.Kelmora.metainfo.xml || die "appstreamcli validate"
check "AppStream metainfo valid"

DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get purge -y kelmora >/dev/null || die "apt-get purge kelmora"
installed_here=
[ ! -e /usr/bin/kelmora ] || die "purging left /usr/bin/kelmora behind"
check "package removed again"

printf 'package-check: %d passed, 0 failed\n' "$passed"
