#!/usr/bin/env bash
# Tests packaging/kelmora-launcher in an install tree of its own, with a stand-in
# program that reports its working directory and arguments.
# Usage: test_launcher.sh SOURCE_DIRECTORY
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

prefix=$work/prefix
mkdir -p "$prefix/bin" "$prefix/share/kelmora"
cp "$source_dir/packaging/kelmora-launcher" "$prefix/bin/"
cp "$source_dir/data/kelmora.ini" "$prefix/share/kelmora/"
cat >"$prefix/bin/kelmora" <<'EOF'
#!/bin/sh
echo "cwd=$(pwd) args=$#"
for argument do printf '[%s]' "$argument"; done
[ $# -eq 0 ] || echo
EOF
chmod +x "$prefix/bin/kelmora" "$prefix/bin/kelmora-launcher"
sample=$prefix/share/kelmora/kelmora.ini

passed=0
failed=0
expect() {
    if [ "$2" = "$3" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        printf 'FAILED: %s\n  expected: %q\n  got:      %q\n' "$1" "$3" "$2"
    fi
}

# Runs the launcher with only the given environment, and the arguments after
# "--" if any; sets output and status.
n=0
launch() {
    local environment=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        environment+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    output=$(env -i PATH=/usr/bin:/bin "${environment[@]}" "$prefix/bin/kelmora-launcher" "$@" 2>&1)
    status=$?
}
fresh_home() {
    n=$((n + 1))
    home=$work/home$n
    mkdir -p "$home"
}

# First start: the sample with the home directory and the language filled in,
# every other byte (CR LF line ends included) as in the sample.
fresh_home
launch HOME="$home" LANG=de_DE.UTF-8
settings=$home/.config/kelmora/kelmora.ini
expect "first start runs the program in ~/.config/kelmora" "$output" "cwd=$home/.config/kelmora args=0"
expect "first start: start directory" "$(grep -a '^AktDir=' "$settings" | od -An -c | tr -s ' ')" \
    "$(printf 'AktDir=%s\r\n' "$home" | od -An -c | tr -s ' ')"
expect "first start: every other line as in the sample" \
    "$(grep -av '^AktDir=\|^Language=' "$settings" | od -An -c)" \
    "$(grep -av '^AktDir=\|^Language=' "$sample" | od -An -c)"
expect "first start: as many lines as the sample" "$(wc -l <"$settings")" "$(wc -l <"$sample")"
expect "first start: nothing else left in the directory" "$(ls -A "$home/.config/kelmora")" kelmora.ini

# An existing settings file is left alone, a link to nowhere too.
printf 'mine\r\n' >"$settings"
launch HOME="$home" LANG=en_US.UTF-8
expect "existing file: program started" "$output" "cwd=$home/.config/kelmora args=0"
expect "existing file: unchanged" "$(cat "$settings")" "$(printf 'mine\r')"
rm "$settings"
ln -s "$work/nowhere" "$settings"
launch HOME="$home"
expect "dangling link: program started" "$output" "cwd=$home/.config/kelmora args=0"
expect "dangling link: not followed" "$(ls "$work/nowhere" 2>/dev/null)" ""

# The language: the first set one of LC_ALL, LC_MESSAGES, LANG decides.
while IFS='|' read -r lc_all lc_messages lang want; do
    fresh_home
    launch HOME="$home" LC_ALL="$lc_all" LC_MESSAGES="$lc_messages" LANG="$lang"
    got=$(grep -a '^Language=' "$home/.config/kelmora/kelmora.ini" | tr -d '\r')
    expect "language for LC_ALL=$lc_all LC_MESSAGES=$lc_messages LANG=$lang" "$got" "Language=$want"
done <<'EOF'
|||ENG
||de_DE.UTF-8|DEU
||de|DEU
||en_GB.UTF-8|ENG
||C.UTF-8|ENG
|de_AT.UTF-8|en_US.UTF-8|DEU
|en_US.UTF-8|de_DE.UTF-8|ENG
de_CH.UTF-8|en_US.UTF-8|en_US.UTF-8|DEU
C|de_DE.UTF-8|de_DE.UTF-8|ENG
EOF

# XDG_CONFIG_HOME: used when absolute, ignored when relative.
fresh_home
launch HOME="$home" XDG_CONFIG_HOME="$home/xdg"
expect "absolute XDG_CONFIG_HOME" "$output" "cwd=$home/xdg/kelmora args=0"
fresh_home
launch HOME="$home" XDG_CONFIG_HOME=relative
expect "relative XDG_CONFIG_HOME is ignored" "$output" "cwd=$home/.config/kelmora args=0"

# A start through a link to the launcher finds the program beside the launcher.
fresh_home
ln -s "$prefix/bin/kelmora-launcher" "$work/link$n"
output=$(env -i PATH=/usr/bin:/bin HOME="$home" "$work/link$n" 2>&1)
expect "started through a link" "$output" "cwd=$home/.config/kelmora args=0"

# Options name the settings directory, program and sample (a build from
# source); a relative program still starts after the change of directory.
fresh_home
mkdir -p "$work/source/data" "$work/source/build"
printf '[Verz]\r\nAktDir=x\r\n[Language]\r\nLanguage=x\r\n' >"$work/source/data/own.ini"
cp "$prefix/bin/kelmora" "$work/source/build/own-program"
(cd "$work/source" && launch HOME="$home" LANG=de_DE.UTF-8 -- --settings-dir "$home/dev" \
    --program build/own-program --sample data/own.ini && printf '%s' "$output") >"$work/out"
expect "options: program started in the named directory" "$(cat "$work/out")" "cwd=$home/dev args=0"
expect "options: the named sample, filled in" "$(cat "$home/dev/kelmora.ini")" \
    "$(printf '[Verz]\r\nAktDir=%s\r\n[Language]\r\nLanguage=DEU\r' "$home")"
expect "options: ~/.config untouched" "$(ls -A "$home")" dev

# Arguments go on unchanged, except that the directory (the first one that is
# no option) is made absolute from where the launcher was started.
fresh_home
mkdir -p "$work/caller"
while IFS='|' read -r want args; do
    eval "set -- $args"
    output=$(cd "$work/caller" && env -i PATH=/usr/bin:/bin HOME="$home" \
        "$prefix/bin/kelmora-launcher" "$@" 2>&1 | tail -n 1)
    expect "arguments $args" "$output" "${want//@/$work/caller}"
done <<'EOF'
[/abs dir]|'/abs dir'
[@/rel dir][*.t?t]|'rel dir' '*.t?t'
[--help]|--help
[--version][@/x]|--version x
[--][@/-odd]|-- -odd
[@/-]|-
[@/]|''
[@/a][b][c]|a b c
[--start][@/rel dir][*.txt]|--start 'rel dir' '*.txt'
[--start][@/rel dir]|--start-folder 'rel dir'
[--start][/abs dir]|--start-folder '/abs dir'
EOF
# The desktop entry's --start-folder without a folder (a start from the menu)
# starts the program without --start: it waits for Start.
output=$(cd "$work/caller" && env -i PATH=/usr/bin:/bin HOME="$home" \
    "$prefix/bin/kelmora-launcher" --start-folder 2>&1 | tail -n 1)
expect "--start-folder without a folder" "$output" "cwd=$home/.config/kelmora args=0"
non_utf8=$(printf 'caf\351 dir')
output=$(cd "$work/caller" && env -i PATH=/usr/bin:/bin HOME="$home" \
    "$prefix/bin/kelmora-launcher" "$non_utf8" 2>&1 | tail -n 1 | od -An -c | tr -s ' ')
expect "a directory that is not UTF-8 keeps its bytes" "$output" \
    "$(printf '[%s/caf\351 dir]\n' "$work/caller" | od -An -c | tr -s ' ')"

# Failures: a clear message, and no program started without a directory.
while IFS='|' read -r args message; do
    fresh_home
    # shellcheck disable=SC2086 # split into arguments on purpose
    launch HOME="$home" -- $args
    expect "arguments '$args': status" "$status" 1
    expect "arguments '$args': message" "$output" "kelmora-launcher: $message"
done <<'EOF'
--program|--program needs a value
--sample|--sample needs a value
EOF
launch
expect "no HOME: status" "$status" 1
expect "no HOME: message" "$output" "kelmora-launcher: HOME is not set"
fresh_home
touch "$home/.config"
launch HOME="$home"
expect "settings directory cannot be made: status" "$status" 1
expect "settings directory cannot be made: no program" "$(grep -c '^cwd=' <<<"$output")" 0
fresh_home
mv "$sample" "$sample.away"
launch HOME="$home"
mv "$sample.away" "$sample"
expect "no sample: the program still starts and reports the missing file itself" \
    "$(tail -n 1 <<<"$output")" "cwd=$home/.config/kelmora args=0"
expect "no sample: no settings file" "$(ls -A "$home/.config/kelmora")" ""

printf '%d passed, %d failed\n' "$passed" "$failed"
[ "$failed" -eq 0 ]
