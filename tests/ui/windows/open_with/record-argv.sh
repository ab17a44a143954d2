#!/bin/sh
# A stand-in application for the Open with… test: writes its arguments, each
# ended by a NUL byte, to $KELMORA_ARGV_LOG, which appears only once complete.
printf '%s\000' "$@" >"$KELMORA_ARGV_LOG.part" && mv "$KELMORA_ARGV_LOG.part" "$KELMORA_ARGV_LOG"
