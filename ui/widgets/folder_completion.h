#pragma once

// Folder completion for a directory field: while typing, the existing
// subfolders of what has been typed are offered, hidden ones only once the
// last part typed begins with a dot. The folders are read through the
// file-system questions (file_system_questions.h): a folder that answers at
// once is offered at once, one that does not (a mount that hangs) holds
// neither the window nor the completion of any other folder, and newer typing
// supersedes a folder still being read.

class QLineEdit;

void SetUpFolderCompletion(QLineEdit& edit);
