#pragma once

// Where a file dialog may start. Qt's dialog looks its start directory up on
// the window's thread and lists it on a gatherer thread that it waits for when
// it closes, so a directory that does not answer (a hung network mount) would
// freeze the window: the candidates are asked first through the file-system
// questions (file_system_questions.h), with events running while they are
// read.

#include <QString>
#include <QStringList>

// The first of `candidates` that answers (opened and listed, or refused with
// an error) within a short time, else "/". A directory that is merely missing
// answers: what the dialog then shows is Qt's affair, as before.
QString AnsweringDirectory(const QStringList& candidates);
