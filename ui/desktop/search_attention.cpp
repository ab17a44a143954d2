#include "desktop/search_attention.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <utility>

#include "datei_groesse.h"
#include "desktop/desktop_notification.h"
#include "texts/interface_texts.h"

namespace search_attention {
namespace {

std::chrono::milliseconds& LongSearch() {
    static std::chrono::milliseconds threshold = kLongSearch;
    return threshold;
}

// Out of the task bar and in front, as the task bar's own click would.
void BringToFront(QWidget& window) {
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.raise();
    window.activateWindow();
}

}  // namespace

std::chrono::milliseconds SetLongSearch(std::chrono::milliseconds threshold) {
    return std::exchange(LongSearch(), threshold);
}

SearchWatch::SearchWatch(QString folder)
    : folder_(std::move(folder)), start_(std::chrono::steady_clock::now()) {}

void SearchWatch::Ended(QWidget& window, std::int64_t fileCount, std::uint64_t byteTotal,
                        const InterfaceTexts& language) const {
    if (std::chrono::steady_clock::now() - start_ < LongSearch()) return;
    // Active also while a dialog opened from it is: the user is here.
    const QWindow* handle = window.windowHandle();
    if (handle == nullptr || handle->isActive()) return;

    // Until the window is active again.
    QApplication::alert(&window);

    const SearchEndedTexts& texts = language.searchEnded;
    const QString size = DateiGroesse(static_cast<double>(byteTotal));
    const QString body =
        fileCount == 1
            ? QString::fromUtf8(texts.oneFile).arg(size, folder_)
            : QString::fromUtf8(texts.files).arg(QString::number(fileCount), size, folder_);
    // The posting is a child of the window, so the window is there whenever
    // the action runs.
    desktop_notification::Post(
        {QString::fromUtf8(texts.summary), body, QString::fromUtf8(texts.show)}, &window,
        [&window] { BringToFront(window); });
}

}  // namespace search_attention
