#pragma once

// Base of every window: the lifecycle the windows are written against.
//
//   auto form = CreateForm<TF_Hilfe>();   // FormCreate has run on return
//   form->ShowModal();                     // returns when the window closes
//
// FormActivate runs each time the window becomes the active window,
// FormResize at every change of the client size (the first showing included),
// FormClose when the window closes. Every handler runs through
// toolkit::RunGuarded.
//
// Geometry follows the desktop-toolkit convention the windows were designed
// for: Left/Top are the screen position of the frame, Width/Height the client
// area below the menu bar. A value set reads back at once.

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
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);

    QString Caption() const;
    void SetCaption(const QString& caption);

    // Parent of every control; positions are relative to it.
    QWidget* Client() const;
    // The window's menu bar, created on first use above the client area.
    QMenuBar* MainMenu();

    // Fixed-size tool window (small title bar, close button only), or with
    // `closeButton` false no title-bar buttons at all.
    void MakeToolWindow(bool closeButton = true);

    int ShowModal();
    void Close();

protected:
    virtual void FormCreate() {}
    virtual void FormActivate() {}
    virtual void FormResize() {}
    virtual void FormClose() {}

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    template <class T>
    friend std::unique_ptr<T> CreateForm();
    void RunFormCreate();
    void LayoutFrame();

    QWidget* client_;
    QMenuBar* menuBar_ = nullptr;
    bool fixedSize_ = false;
};

// Creates a window with no owner; its FormCreate has run on return.
template <class T>
std::unique_ptr<T> CreateForm() {
    auto form = std::make_unique<T>();
    form->RunFormCreate();
    return form;
}
