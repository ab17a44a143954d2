#pragma once

// Folder completion for a directory field: while typing, the existing
// subfolders of what has been typed are offered, hidden ones only once the
// last part typed begins with a dot. The folders are read by the file
// system model's own thread, so a slow folder does not hold the window up.

class QLineEdit;

void FolderCompletionEinrichten(QLineEdit& edit);
