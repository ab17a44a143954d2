/*
 * Builds the message for a failed opening from the texts of the given language and shows it. The
 * text is put together apart from the box, so it can be had without showing anything.
 */
#include "desktop/open_failure.h"

#include "texts/interface_texts.h"
#include "toolkit.h"

QString OpenFailureText(const InterfaceTexts& language, const QString& target, OpenFailure failure,
                        int status, const QString& type) {
    const OpenFailureTexts& texts = language.openFailure;
    QString reason;
    switch (failure) {
        case OpenFailure::NotStarted:
            reason = QString::fromUtf8(texts.notStarted);
            break;
        case OpenFailure::Failed:
            // Fills the text's place marker with the number, so a status of 4 appears as "4".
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
    // The target is joined on after the markers are filled, so a path containing "%1" is shown
    // unchanged.
    return QString::fromUtf8(texts.heading) + QLatin1Char('\n') + target + QLatin1Char('\n') +
           reason;
}

void ReportOpenFailure(const InterfaceTexts& language, const QString& target, OpenFailure failure,
                       int status, const QString& type) {
    toolkit::MessageBox(OpenFailureText(language, target, failure, status, type));
}
