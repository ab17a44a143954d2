#include "desktop/open_failure.h"

#include "texts/interface_texts.h"
#include "toolkit.h"
#include "u_global.h"

namespace {

struct FailureTexts {
    const char* heading;  // followed by a line break and the path
    const char* notStarted;
    const char* failed;     // %1 is the status
    const char* noProgram;  // %1 is the type
    const char* noFolderOpener;
    const char* noFileManager;
};

constexpr FailureTexts kDeutsch{
    "Konnte nicht ge\u00F6ffnet werden:",
    "Das Programm xdg-open lie\u00DF sich nicht starten.",
    "xdg-open endete mit Status %1: f\u00FCr diese Art Datei ist kein Programm eingerichtet, "
    "oder es lie\u00DF sich nicht starten.",
    "F\u00FCr Dateien des Typs %1 ist kein Programm eingerichtet.",
    "F\u00FCr Ordner ist kein Dateimanager eingerichtet.",
    "Es ist kein Dateimanager f\u00FCr Ordner eingerichtet (Ordner w\u00FCrden in Kelmora "
    "selbst ge\u00F6ffnet).",
};

constexpr FailureTexts kEnglish{
    "Could not be opened:",
    "The program xdg-open could not be started.",
    "xdg-open ended with status %1: no program is set up for this kind of file, or it "
    "could not be started.",
    "No program is set up to open files of type %1.",
    "No file manager is set up to open folders.",
    "No file manager is set up for folders (they would open in Kelmora itself).",
};

}  // namespace

QString OpenFailureText(const QString& sprache, const QString& target, OpenFailure failure,
                        int status, const QString& type) {
    const FailureTexts& texts =
        LanguageOf(sprache).value_or(Language::English) == Language::Deutsch ? kDeutsch : kEnglish;
    QString reason;
    switch (failure) {
        case OpenFailure::NotStarted:
            reason = QString::fromUtf8(texts.notStarted);
            break;
        case OpenFailure::Failed:
            reason = QString::fromUtf8(texts.failed).arg(status);
            break;
        case OpenFailure::NoProgram:
            reason = QString::fromUtf8(texts.noProgram).arg(type);
            break;
        case OpenFailure::NoFolderOpener:
            reason = QString::fromUtf8(texts.noFolderOpener);
            break;
        case OpenFailure::NoFileManager:
            reason = QString::fromUtf8(texts.noFileManager);
            break;
    }
    return QString::fromUtf8(texts.heading) + QLatin1Char('\n') + target + QLatin1Char('\n') +
           reason;
}

void ReportOpenFailure(const QString& target, OpenFailure failure, int status,
                       const QString& type) {
    toolkit::MessageBox(OpenFailureText(Einstellungen.Sprache, target, failure, status, type));
}
