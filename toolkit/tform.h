#pragma once

// Base of every window: the lifecycle the windows are written against.
//
//   auto form = CreateForm<TF_Hilfe>();   // FormCreate has run on return
//   form->ShowModal();                     // returns when the window closes
//
// FormActivate runs each time the window becomes the active window (the first
// showing included), FormResize at every change of the client size (the first
// showing included; a window resized while hidden reports it when shown),
// FormClose when the window closes through Close(), the title bar or the
// desktop. Every handler runs through toolkit::RunGuarded.
//
// Geometry follows the desktop-toolkit convention the windows were designed
// for: Left/Top are the screen position of the frame, Width/Height the client
// area below the menu bar. A value set reads back at once, shown or hidden.
//
// Unlike a plain QDialog, Escape does not close the window and Return does not
// press a button that lacks the focus: the windows have no default buttons.

#include <QDialog>
#include <memory>

class QMenuBar;

class TForm : public QDialog {
    Q_OBJECT
  public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    // The width of the window with its frame, as the desktop reports it; the
    // client width where there is no frame (offscreen, or before showing).
    int FrameWidth() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);

    QString Caption() const;
    void SetCaption(const QString& caption);

    // Parent of every control; positions are relative to it.
    QWidget* Client() const;
    // The window's menu bar, created on first use above the client area (in
    // the window, never moved to a desktop-wide menu). Creating it keeps the
    // client size and makes the window taller.
    QMenuBar* MainMenu();

    // Normal top-level window: a sizable frame whose title bar has minimise,
    // maximise and close buttons. It still runs modally through ShowModal.
    // Call before the window is shown.
    void MakeNormalWindow();

    // Fixed-size tool window (small title bar, close button only), or with
    // `closeButton` false no title-bar buttons at all. The user cannot resize
    // it; SetWidth/SetHeight still can. Call before the window is shown.
    void MakeToolWindow(bool closeButton = true);

    // Shows the window modally; returns when it closes.
    int ShowModal();
    void Close();

  protected:
    virtual void FormCreate() {}
    virtual void FormActivate() {}
    virtual void FormResize() {}
    virtual void FormClose() {}

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    template <class T>
    friend std::unique_ptr<T> CreateForm();
    void RunFormCreate();
    void SyncMenuBarHeight();
    void SetClientSize(int width, int height);
    void LayoutFrame();

    QWidget* client_;
    QMenuBar* menuBar_ = nullptr;
    int menuBarHeight_ = 0;  // the height the frame is laid out for
    bool fixedSize_ = false;
    bool created_ = false;
};

// Creates a window with no owner; its FormCreate has run on return.
template <class T>
std::unique_ptr<T> CreateForm() {
    auto form = std::make_unique<T>();
    form->RunFormCreate();
    return form;
}
