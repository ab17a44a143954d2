#!/usr/bin/env bash
# Every name coined here is English. The German names in the code are the
# design's own (the windows, controls, handlers, shared routines and globals
# it names) and the settings file's keys, listed once in
# scripts/german-names.txt; a name may be one of them, or contain one with
# English around it (kAktDir, IniLesenTest, u_menu_search). Any other
# identifier in the C++ code (outside comments, strings and character
# literals), and any source file name, that holds a German word part below
# fails. Case does not matter, so a parameter may take a listed name
# (`ton`, `zeile1`).
# Usage: check-names.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# German word parts: a trailing * takes every word that begins so, else the
# word alone (so "Ende" flags `Ende`, not `Ended`).
words='abbruch abschnitt* akt arbeit* aktion alle anfang* angekommen ansicht anzahl art
barriere* beendet beispiel* besitzer betrag bild* bisher blaues datei* dauer davor
deutsch* einheit* einricht* einstell* ende enthaelt englisch* ergebnis* erkenn*
ersetz* erst* erwartet fehler* fremd* ganz* geladen gelesen gelber gemeldet geraet
gesamt* geschrieben gesichert getrimmt gleich* groesse grund hilfe* hoch ich im
inhalt* ist jetzt kategorie kodier* kommentar laden laenge laeuft leeren lese* lies
liste loesch* lokal maske* meldung* minuten mit nach naechst* negativ neu neustart
nummer nur offen ohne paar pfad platz programm* pruef* puffer rekursiv runde*
schliess* schluessel schraeg schreib* schrift schritt sekunden signale sofort
sortier* speicher* sprache* strecke such* tage teil tief* titel ton trenn ueber
unlesbar unterverzeichnis* verweigert verz* vorhanden vorne vorschau vorspann
waehl* warten wartet weiter wert* zahl zehntel zeig* zeile* zeit* ziel ziffer zu
zurueck zustand zweit*'

perl -e '
    use strict;
    use warnings;
    my ($wordList, $allowedFile, @files) = @ARGV;
    my (%exact, @prefixes);
    for my $w (split /\s+/, $wordList) {
        next unless length $w;
        if ($w =~ s/\*$//) { push @prefixes, $w } else { $exact{$w} = 1 }
    }
    sub parts { my $n = shift; return map { lc } ($n =~ /[A-Z]+(?=[A-Z][a-z])|[A-Z]?[a-z]+|[A-Z]+|[0-9]+/g) }
    open my $af, "<", $allowedFile or die "$allowedFile: $!";
    my @allowed;
    while (<$af>) { chomp; push @allowed, join("_", parts($_)) if length }
    @allowed = sort { length($b) <=> length($a) } @allowed;
    sub german {
        my @rest = split /_/, shift;
        for my $p (@rest) {
            return $p if $exact{$p};
            for my $x (@prefixes) { return $p if index($p, $x) == 0 }
        }
        return "";
    }
    # The German part of a name once the listed names in it are taken out.
    sub flagged {
        my $name = join("_", parts(shift));
        for my $a (@allowed) { $name =~ s/(?:^|_)\Q$a\E(?=_|$)/_/g }
        return german($name);
    }
    my ($failures, %reported) = (0);
    for my $file (@files) {
        (my $base = $file) =~ s{.*/}{};
        $base =~ s/\..*//;
        if (my $p = flagged($base)) {
            print STDERR "check-names: $file: the file name holds the German \"$p\"\n";
            $failures++;
        }
        next unless $file =~ /\.(cpp|h|h\.in)$/;
        open my $fh, "<", $file or die "$file: $!";
        local $/;
        my $text = <$fh>;
        # Comments, raw strings, strings and character literals are left out;
        # a digit separator (1'"'"'000) is no character literal.
        $text =~ s{//[^\n]*|/\*.*?\*/|(?<![A-Za-z0-9_])(?:u8|u|U|L)?R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|(?<![0-9A-Fa-f])\x27(?:\\.|[^\x27\\\n])+\x27}{my $m = $&; $m =~ s/[^\n]//g; " $m"}gse;
        my $line = 1;
        for my $chunk (split /(\n)/, $text) {
            if ($chunk eq "\n") { $line++; next }
            for my $name ($chunk =~ /[A-Za-z_][A-Za-z0-9_]*/g) {
                my $p = flagged($name) or next;
                next if $reported{"$file:$name"}++;
                print STDERR "check-names: $file:$line: $name holds the German \"$p\"\n";
                $failures++;
            }
        }
    }
    if ($failures) {
        print STDERR "check-names: $failures German name(s) coined here; name them in English",
            " (the design'"'"'s own names: scripts/german-names.txt)\n";
        exit 1;
    }
    print "check-names: every name coined here is English\n";
' "$words" scripts/german-names.txt $(find core search details toolkit ui app tests bench tools \
    -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.h.in' \) | sort)
