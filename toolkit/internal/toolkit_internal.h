#pragma once

// Shared between the toolkit's own files; not for the windows, which do not
// have this folder on their include path.

class QDialog;
class QWidget;

namespace toolkit::internal {

// Records that the application was asked to end by Qt itself (a quit event),
// as opposed to Terminate(): Qt ends its loops on its own then.
void NoteQuitRequest();

// Runs `dialog` modally. Afterwards the window that was active before gets
// the activation back, as a desktop hands it back to the opener; not every
// platform does that by itself (the offscreen one does not), and the windows
// rely on their FormActivate running then.
int RunModal(QDialog& dialog);

// Makes an empty window title reach the desktop as an empty title (see
// native_title.cpp). Call after every change of the title and once the
// native window exists; does nothing for a titled window or off X11.
void KeepEmptyTitleEmpty(QWidget& window);

}  // namespace toolkit::internal
