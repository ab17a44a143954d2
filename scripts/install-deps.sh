#!/usr/bin/env bash
# Installs the Debian 12 packages Kelmora needs; only what is missing, so a
# second run costs nothing.
#
#   scripts/install-deps.sh run    building and running the program (start.sh)
#   scripts/install-deps.sh test   that, plus what the tests, benchmarks,
#                                  sanitizers, fuzzers and the package check
#                                  add (test.sh, package-check.sh, CI);
#                                  the default
#
# Each entry is something the project itself uses (a header, library,
# command, plugin or font) and says what uses it; what only a listed package
# needs is left to apt-get.
set -euo pipefail

run_packages=(
  build-essential       # g++, make
  cmake
  pkg-config            # core/ finds ALSA with it
  qt6-base-dev          # Qt Core, Gui, Widgets, DBus; Test for tools/
  qt6-base-dev-tools    # moc, run by the build
  qt6-qpa-plugins       # the X11 platform plugin the windows open with
  qt6-translations-l10n # Qt's own texts (standard buttons) in German
  libqt6svg6            # Qt's SVG icon engine: Open with… draws applications' SVG-only icons
  libasound2-dev        # the tone at the end of a search where no sound server runs
  libpulse-dev          # the tone as an event sound through PulseAudio or PipeWire
  libxcb1-dev           # toolkit/ keeps an empty window title empty on X11, reads XSETTINGS
  libglib2.0-dev        # GIO: ui/ lists and starts applications for Open with…, and trashes files;
                        # core/ reads GNOME's switch for event sounds (GSettings)
  shared-mime-info      # the MIME database GIO tells a file's type by, for Open with…
  fonts-dejavu-core     # a font for the window texts; the tests and pictures use it
  xdg-utils             # xdg-open: Qt shows a folder with it when no file manager answers
                        # on D-Bus; the package check's desktop entry check
)

test_packages=(
  libgtest-dev                 # GoogleTest
  dbus-daemon                  # the list actions and search attention tests run a session bus of their own
  strace                       # walker_syscalls benchmark
  libfuse3-dev fuse3 fd-find   # tests and benchmarks on a FUSE file system with delays; fd to compare
  clang libclang-rt-14-dev     # fuzz.sh: libFuzzer and its sanitizers
  clang-format                 # check-format.sh: the code's layout, checked by CI
  dpkg-dev file                # cpack -G DEB: dpkg-shlibdeps, and file to find the programs
  lintian desktop-file-utils appstream # package-check.sh: the validators
  devscripts                   # package-check.sh: hardening-check reads the program's hardening
  xvfb xauth xdotool           # package-check.sh: the start under Xvfb (xvfb-run needs xauth)
  x11-utils                    # test_desktop_x11: xprop and xwininfo read the windows on Xvfb
  fonts-noto-mono fonts-urw-base35 # the window tests' second font set (tests/fonts/)
  weston                       # package-check.sh: the start on a headless Wayland compositor
  pulseaudio pulseaudio-utils  # test_event_tone: a stand-in sound server, and pactl to read its streams
  libglib2.0-bin               # test_event_sound_switch: glib-compile-schemas for a stand-in GNOME schema
)

case ${1:-test} in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
# Waits for another package manager (an automatic update on a fresh machine)
# instead of failing at once.
wait_for_lock=(-o DPkg::Lock::Timeout=600)
"${sudo_cmd[@]}" apt-get "${wait_for_lock[@]}" update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get "${wait_for_lock[@]}" install -y \
  --no-install-recommends "${missing[@]}"
