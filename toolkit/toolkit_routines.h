#pragma once

// The shared routines that rest on the widget toolkit: the settings load at
// start, the signal tone, the wait that lets events run, and the message box.
// User-interface thread only.

#include <QString>
#include <cstdint>

// Loads the settings file into `Settings` (u_global.h) and writes
// Init/Version back. A missing file is reported and sets IniMissing; one that
// cannot be read or rewritten is reported and sets IniFailed. Called once by
// the main sequence before any window exists.
void IniLesen();

// A tone of `frequenz` hertz for `dauer` milliseconds; events keep running.
// Returns when the tone has been heard (silence of that length where the
// desktop has event sounds switched off); see tone_ways.h.
void Signalton(std::uint16_t frequenz, std::uint32_t dauer);

// Lets events run for `millisekunden` or until the application terminates.
bool Warten(std::uint32_t millisekunden);

// A message box of up to three lines, optionally after the signal tone.
void Meldung(bool ton, const QString& zeile1, const QString& zeile2, const QString& zeile3);
