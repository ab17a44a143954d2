// The floor of a Qt Widgets program's start on this machine: an application
// object and one empty window shown, nothing else. startup_time runs it
// beside the program as the reference.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(650, 350);
    window.show();
    return QApplication::exec();
}
