// Draws the program's artwork with QPainter: the logo (96 x 95) shown by the
// splash and about windows, the window icon (256 x 256), and the smaller icon
// sizes of the desktop's icon theme (icons/kelmora-icon-N.png). Run it once
// after changing the drawing and commit the pictures it writes:
//
//   kelmora_draw_artwork data/
//
// The motif is a folder with a magnifying glass in front of it.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

// Everything is drawn on a 100 x 100 canvas and scaled to the picture's size.
void DrawMotif(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);

    // Back of the folder with its tab.
    QPainterPath back;
    back.moveTo(6, 22);
    back.lineTo(6, 82);
    back.quadTo(6, 86, 10, 86);
    back.lineTo(80, 86);
    back.quadTo(84, 86, 84, 82);
    back.lineTo(84, 26);
    back.quadTo(84, 22, 80, 22);
    back.lineTo(42, 22);
    back.lineTo(36, 14);
    back.lineTo(10, 14);
    back.quadTo(6, 14, 6, 18);
    back.closeSubpath();
    p.setPen(QPen(QColor(150, 100, 20), 1.6));
    p.setBrush(QColor(226, 168, 52));
    p.drawPath(back);

    // A sheet of paper peeking out.
    p.setPen(QPen(QColor(170, 170, 170), 1.0));
    p.setBrush(QColor(252, 252, 248));
    p.drawRect(QRectF(14, 26, 60, 30));

    // Front of the folder.
    QPainterPath front;
    front.moveTo(4, 36);
    front.lineTo(86, 36);
    front.lineTo(82, 86);
    front.lineTo(8, 86);
    front.closeSubpath();
    QLinearGradient frontFill(0, 36, 0, 86);
    frontFill.setColorAt(0, QColor(255, 214, 102));
    frontFill.setColorAt(1, QColor(236, 176, 58));
    p.setPen(QPen(QColor(150, 100, 20), 1.6));
    p.setBrush(frontFill);
    p.drawPath(front);

    // Handle of the magnifying glass.
    QPen handle(QColor(40, 40, 60), 9, Qt::SolidLine, Qt::RoundCap);
    p.setPen(handle);
    p.drawLine(QPointF(72, 72), QPointF(92, 92));

    // Glass: a blue rim around a pale lens with a highlight.
    const QPointF centre(58, 58);
    QRadialGradient lens(centre, 20, QPointF(52, 52));
    lens.setColorAt(0, QColor(235, 245, 255, 235));
    lens.setColorAt(1, QColor(160, 200, 245, 220));
    p.setPen(QPen(QColor(0, 60, 200), 6));
    p.setBrush(lens);
    p.drawEllipse(centre, 19, 19);
    p.setPen(QPen(QColor(255, 255, 255, 220), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(45, 45, 26, 26), 100 * 16, 60 * 16);
}

bool Draw(const QString& path, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(width / 100.0, height / 100.0);
    DrawMotif(painter);
    painter.end();
    return image.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = Draw(out.filePath(QStringLiteral("kelmora-logo.png")), 96, 95) &&
              Draw(out.filePath(QStringLiteral("kelmora-icon.png")), 256, 256) &&
              out.mkpath(QStringLiteral("icons"));
    // data/kelmora-icon.svg holds the same motif for sizes not listed here.
    for (const int size : {16, 22, 24, 32, 48, 64, 128}) {
        const QString name = QStringLiteral("icons/kelmora-icon-%1.png").arg(size);
        ok = ok && Draw(out.filePath(name), size, size);
    }
    if (!ok) std::fprintf(stderr, "cannot write the pictures into %s\n", argv[1]);
    return ok ? 0 : 1;
}
