#!/usr/bin/env bash
# Tests the README's set-up commands, scripts/start.sh and scripts/test.sh, on
# a copy of the checkout with apt-get, dpkg-query, sudo, cmake and ctest
# replaced by stand-ins that record what they were asked, and a stand-in
# program that reports its working directory. Guards against the start command
# installing the test tools, and against its first settings file drifting
# from the installed launcher's.
# Usage: test_setup_scripts.sh SOURCE_DIRECTORY
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tree=$work/tree
mkdir -p "$tree/scripts" "$tree/packaging" "$tree/data" "$tree/build/app"
cp -p "$source_dir"/scripts/*.sh "$tree/scripts/"
cp -p "$source_dir/packaging/kelmora-launcher" "$tree/packaging/"
cp "$source_dir/data/kelmora.ini" "$tree/data/"
printf '#!/bin/sh\necho "cwd=$(pwd)"\n' >"$tree/build/app/kelmora"
chmod +x "$tree/build/app/kelmora"

# The installed launcher, for comparison.
prefix=$work/prefix
mkdir -p "$prefix/bin" "$prefix/share/kelmora"
cp -p "$source_dir/packaging/kelmora-launcher" "$tree/build/app/kelmora" "$prefix/bin/"
cp "$source_dir/data/kelmora.ini" "$prefix/share/kelmora/"

# Stand-ins: each records its name and arguments in $calls. dpkg-query reports
# every package installed when $STUB_INSTALLED is "all", none otherwise.
stubs=$work/stubs
calls=$work/calls
mkdir -p "$stubs"
for command in apt-get cmake ctest; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$command" "$calls" >"$stubs/$command"
done
printf '#!/bin/sh\necho "sudo $*" >>"%s"\nexec "$@"\n' "$calls" >"$stubs/sudo"
printf '#!/bin/sh\n[ "$STUB_INSTALLED" = all ] && printf "install ok installed"\n' >"$stubs/dpkg-query"
chmod +x "$stubs"/*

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

# Runs a script of the copied tree with only the given environment; sets
# output and status, and empties the record of calls first.
run() {
    local script=$1
    shift
    : >"$calls"
    output=$(env -i PATH="$stubs:/usr/bin:/bin" "$@" bash "$tree/scripts/$script" 2>&1)
    status=$?
}
# The packages apt-get was asked to install, one a line, sorted.
asked_packages() {
    awk '$1 == "apt-get" {
        for (i = 2; i <= NF; i++) {
            if ($i == "install") install = 1
            else if (install && $i !~ /^-/) print $i
        }
    }' "$calls" | sort
}

home=$work/home
mkdir -p "$home"

# A fresh machine: start.sh asks for the run list, test.sh for more; only the
# test list has the test, fuzzing and package-check tools.
run start.sh HOME="$home" STUB_INSTALLED=none
expect "fresh machine: start.sh ends well" "$status" 0
start_packages=$(asked_packages)
start_build=$(grep '^cmake' "$calls")
printf 'start.sh asks apt-get for: %s\n' "$(tr '\n' ' ' <<<"$start_packages")"
run test.sh HOME="$home" STUB_INSTALLED=none
expect "fresh machine: test.sh ends well" "$status" 0
test_packages=$(asked_packages)
printf 'test.sh asks apt-get for:  %s\n' "$(tr '\n' ' ' <<<"$test_packages")"
expect "fresh machine: start.sh asks for something" "$([ -n "$start_packages" ] && echo yes)" yes
expect "start.sh's packages are all among test.sh's" \
    "$(comm -23 <(echo "$start_packages") <(echo "$test_packages"))" ""
for tool in clang libclang-rt-14-dev libgtest-dev strace lintian appstream xvfb xdotool; do
    expect "$tool: asked for by test.sh" "$(grep -cx -- "$tool" <<<"$test_packages")" 1
    expect "$tool: not asked for by start.sh" "$(grep -cx -- "$tool" <<<"$start_packages")" 0
done
# Without GoogleTest the tests cannot be configured: a new build/ of start.sh
# leaves them out and builds only the program.
expect "start.sh configures a new build/ without tests" \
    "$(grep -c -- '-DKELMORA_BUILD_TESTS=OFF' <<<"$start_build")" 1
expect "start.sh builds only the program" "$(grep -c -- '--build build .*--target kelmora$' <<<"$start_build")" 1

# Everything installed: no apt-get at all.
for script in start.sh test.sh; do
    run "$script" HOME="$home" STUB_INSTALLED=all
    expect "all installed: $script does not call apt-get" "$(grep -c '^apt-get' "$calls")" 0
done

# The first settings file equals the installed launcher's for the same
# locale, and the program runs in the working directory.
for case in de_DE.UTF-8:DEU en_US.UTF-8:ENG; do
    lang=${case%%:*}
    home=$work/home-$lang
    mkdir -p "$home"
    run start.sh HOME="$home" LANG="$lang" STUB_INSTALLED=all
    workdir=$home/.local/share/kelmora-dev
    expect "LANG=$lang: start.sh starts the program in its working directory" "$output" "cwd=$workdir"
    env -i PATH=/usr/bin:/bin HOME="$home" LANG="$lang" "$prefix/bin/kelmora-launcher" >/dev/null
    expect "LANG=$lang: start.sh's settings file is the launcher's" \
        "$(cmp "$workdir/kelmora.ini" "$home/.config/kelmora/kelmora.ini" 2>&1 && echo same)" same
    expect "LANG=$lang: language" "$(grep -a '^Language=' "$workdir/kelmora.ini" | tr -d '\r')" \
        "Language=${case#*:}"
done

# A second start keeps the settings file it finds.
printf 'mine\r\n' >"$workdir/kelmora.ini"
run start.sh HOME="$home" LANG=de_DE.UTF-8 STUB_INSTALLED=all
expect "existing settings file: unchanged" "$(cat "$workdir/kelmora.ini")" "$(printf 'mine\r')"

printf '%d passed, %d failed\n' "$passed" "$failed"
[ "$failed" -eq 0 ]
