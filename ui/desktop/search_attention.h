#pragma once

// When a long search ends while the main window is in the background, asks
// for the user's attention the desktop's way: the window is marked as
// wanting attention (QApplication::alert; on X11 the window manager's
// demands-attention state), which task bars show, and a desktop
// notification "N files, SIZE, in FOLDER" whose default action brings the
// window to the front. Nothing when the window (or a window opened from it)
// is the active one.

#include <QString>
#include <chrono>
#include <cstdint>

class QWidget;
struct InterfaceTexts;

namespace search_attention {

// A search that ends sooner was most likely waited for at the window; a
// search of a network share can take minutes, and that is when users switch
// away. Long enough that a search of a local folder never notifies.
inline constexpr std::chrono::milliseconds kLongSearch{5000};

// Made at a search's start, told at its end.
class SearchWatch {
  public:
    // `folder` is the searched folder as the directory field shows it.
    explicit SearchWatch(QString folder);

    // `window` is the main window; count and bytes are the status line's; the
    // notification is written in `language`.
    void Ended(QWidget& window, std::int64_t fileCount, std::uint64_t byteTotal,
               const InterfaceTexts& language) const;

  private:
    QString folder_;
    std::chrono::steady_clock::time_point start_;
};

// Puts `threshold` in place of kLongSearch (tests) and returns the one it
// replaces.
std::chrono::milliseconds SetLongSearch(std::chrono::milliseconds threshold);

}  // namespace search_attention
