#include "tform.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>

#include "toolkit.h"
#include "toolkit_internal.h"

TForm::TForm(QWidget* parent) : QDialog(parent), client_(new QWidget(this)) {
    client_->installEventFilter(this);
    setSizeGripEnabled(false);
    // A window shown without a size of its own would otherwise shrink to
    // its children at the first showing.
    SetClientSize(width(), height());
}

TForm::~TForm() = default;

int TForm::Left() const { return x(); }
int TForm::Top() const { return y(); }
int TForm::Width() const { return width(); }
int TForm::Height() const { return height() - menuBarHeight_; }
int TForm::FrameWidth() const { return frameGeometry().width(); }

void TForm::SetLeft(int left) { move(left, y()); }
void TForm::SetTop(int top) { move(x(), top); }

void TForm::SetWidth(int width) {
    SyncMenuBarHeight();
    SetClientSize(width, Height());
}

void TForm::SetHeight(int height) {
    SyncMenuBarHeight();
    SetClientSize(Width(), height);
}

// Qt reads "[*]" in a window title as the place of the modified mark and drops
// it; doubled, it shows as written.
QString TForm::Caption() const {
    return windowTitle().replace(QLatin1String("[*][*]"), QLatin1String("[*]"));
}
void TForm::SetCaption(const QString& caption) {
    setWindowTitle(QString(caption).replace(QLatin1String("[*]"), QLatin1String("[*][*]")));
    toolkit::internal::KeepEmptyTitleEmpty(*this);
}

QWidget* TForm::Client() const { return client_; }

QMenuBar* TForm::MainMenu() {
    if (!menuBar_) {
        menuBar_ = new QMenuBar(this);
        menuBar_->setNativeMenuBar(false);
        menuBar_->installEventFilter(this);
        SyncMenuBarHeight();
    }
    return menuBar_;
}

void TForm::MakeNormalWindow() {
    // A window, not a dialog: the desktop then offers minimise and maximise too.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
}

void TForm::MakeToolWindow(bool closeButton) {
    Qt::WindowFlags flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeButton) flags |= Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    fixedSize_ = true;
    setFixedSize(size());
}

int TForm::ShowModal() { return toolkit::internal::RunModal(*this); }

void TForm::Close() { close(); }

void TForm::RunFormCreate() {
    if (created_) return;
    created_ = true;
    toolkit::RunGuarded([this] { FormCreate(); });
}

bool TForm::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate:
            toolkit::RunGuarded([this] { FormActivate(); });
            break;
        case QEvent::WinIdChange:
            // The native window was made with Qt's stand-in for an empty title.
            toolkit::internal::KeepEmptyTitleEmpty(*this);
            break;
        case QEvent::LayoutRequest:
            // The menu bar's height follows its font and style too.
            SyncMenuBarHeight();
            break;
        default:
            break;
    }
    return QDialog::event(event);
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) {
        toolkit::RunGuarded([this] { FormResize(); });
    }
    if (watched == menuBar_) {
        switch (event->type()) {
            case QEvent::ActionAdded:
            case QEvent::ActionRemoved:
            case QEvent::ActionChanged:
            case QEvent::FontChange:
            case QEvent::StyleChange:
                // Seen before the menu bar handles it; its size hint already
                // counts the change. The first menu makes the bar tall.
                SyncMenuBarHeight();
                break;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayoutFrame();
}

void TForm::closeEvent(QCloseEvent* event) {
    toolkit::RunGuarded([this] { FormClose(); });
    QDialog::closeEvent(event);
}

void TForm::keyPressEvent(QKeyEvent* event) {
    // QDialog would reject on Escape and press the default button on Return.
    const bool dialogKey = event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
                           event->key() == Qt::Key_Enter;
    if (dialogKey && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Keeps the client size when the menu bar's height changes; the window grows
// or shrinks around it.
void TForm::SyncMenuBarHeight() {
    const int height = menuBar_ ? menuBar_->sizeHint().height() : 0;
    if (height == menuBarHeight_) return;
    const int clientHeight = Height();
    menuBarHeight_ = height;
    SetClientSize(Width(), clientHeight);
}

void TForm::SetClientSize(int width, int height) {
    const QSize frame(width, height + menuBarHeight_);
    if (fixedSize_) {
        setFixedSize(frame);
    } else {
        resize(frame);
    }
    // A hidden window gets its resize event only when shown; the client area
    // follows at once all the same.
    LayoutFrame();
}

void TForm::LayoutFrame() {
    if (menuBar_) menuBar_->setGeometry(0, 0, width(), menuBarHeight_);
    client_->setGeometry(0, menuBarHeight_, width(), height() - menuBarHeight_);
}
