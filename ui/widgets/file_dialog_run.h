#pragma once

// Qt's file dialog (the one drawn by Qt itself) lists directories on a
// gatherer thread and, when destroyed, waits for that thread; a directory
// that does not answer (a hung network mount, even one that is merely an
// entry of the directory shown) makes that wait last until the mount
// answers. It also keeps a history of directories in Qt's settings shared by
// every Qt program, which a later dialog looks up on the window's thread.
//
// RunFileDialog shows such a dialog so that the window never waits for it:
// history entries that do not answer are left out before it opens, and once
// closed it is destroyed only while no gatherer thread is busy; otherwise it
// is kept, hidden, and tried again at each later run (a dialog held for good
// is taken by the end of the process, which waits for no thread).

#include <QFileDialog>
#include <functional>
#include <memory>

// Runs `dialog` modally (made to start in a directory that answers, see
// answering_directory.h) and returns what exec() returned; `take` reads what
// it needs from the closed dialog before it may be destroyed.
int RunFileDialog(std::unique_ptr<QFileDialog> dialog,
                  const std::function<void(QFileDialog&)>& take);
