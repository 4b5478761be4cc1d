/*
 * Draws every icon with QPainter at run time. The program icon is painted straight in pixels at
 * each requested size. Each window-kind icon is a drawing function on a 16-unit grid: Render
 * scales it to the target size, and MakeIcon renders it at 16 and 32 pixels into one QIcon. The
 * kind drawings share kOutline and the Shade top-to-bottom gradient, and the speech bubbles share
 * the Bubble path. WindowKindIcon maps kinds 0 to 6 to these drawings and any other number to the
 * program icon.
 */
#include "res/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace res {

namespace {

QPixmap DrawAppIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Every coordinate is a fraction of s, so the picture scales with the size; at 16 pixels the
    // bubble body spans 0.96 to 15.04.
    const qreal s = size;

    // A rounded bubble with a tail at the bottom left.
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.68), s * 0.18, s * 0.18);
    QPainterPath tail;
    tail.moveTo(s * 0.22, s * 0.66);
    tail.lineTo(s * 0.14, s * 0.94);
    tail.lineTo(s * 0.46, s * 0.70);
    tail.closeSubpath();
    // Uniting the two paths gives one outline, so the stroke does not cross where the tail meets
    // the body.
    bubble = bubble.united(tail);

    QLinearGradient fill(0, 0, 0, s);
    fill.setColorAt(0, QColor(70, 130, 230));
    fill.setColorAt(1, QColor(20, 60, 160));
    // The pen is s/32 wide but never thinner than one pixel: 1 at 16 and 32 pixels, 2 at 64.
    painter.setPen(QPen(QColor(10, 40, 110), qMax(1.0, s / 32)));
    painter.setBrush(fill);
    painter.drawPath(bubble);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // The letter is half the icon size but at least 6 pixels: 8 at 16, 32 at 64.
    font.setPixelSize(qMax(6, int(s * 0.5)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The letter is centred in the body rectangle rather than the whole pixmap, so it stays above
    // the tail.
    painter.drawText(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.68), Qt::AlignCenter, QStringLiteral("V"));
    return pixmap;
}

// The kind icons are drawn in a 16-unit space; the painter is scaled for
// larger renderings, so every size shows the same picture.
using Drawing = std::function<void(QPainter&)>;

const QColor kOutline(40, 50, 70);

QPixmap Render(const Drawing& draw, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // At 32 pixels the scale is 2, so a 1-unit pen draws 2 pixels wide and the picture matches the
    // 16-pixel one.
    painter.scale(size / 16.0, size / 16.0);
    draw(painter);
    return pixmap;
}

QIcon MakeIcon(const Drawing& draw)
{
    QIcon icon;
    // These two renderings are the only ones the icon holds; other sizes are drawn from whichever
    // of them QIcon picks.
    for (int size : {16, 32})
        icon.addPixmap(Render(draw, size));
    return icon;
}

// Light from above: each filled shape runs from a lighter to a darker tone.
QLinearGradient Shade(const QColor& top, const QColor& bottom, qreal y0, qreal y1)
{
    // The gradient is vertical and in the drawing's units. Callers pass the shape's own top and
    // bottom, so the ramp spans the shape rather than the whole icon.
    QLinearGradient gradient(0, y0, 0, y1);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

QPainterPath Bubble(const QRectF& body, const QPointF& tailBase1, const QPointF& tip, const QPointF& tailBase2)
{
    QPainterPath bubble;
    // The corner radius is fixed at 2.5 units for every bubble.
    bubble.addRoundedRect(body, 2.5, 2.5);
    QPainterPath tail;
    tail.moveTo(tailBase1);
    tail.lineTo(tip);
    tail.lineTo(tailBase2);
    tail.closeSubpath();
    // The union makes the body and tail one path, so a single stroke outlines both.
    return bubble.united(tail);
}

void DrawConsole(QPainter& p)
{
    // Half-unit offsets put 1-unit strokes on pixel centres at 16 pixels, which keeps the edges
    // sharp.
    const QRectF body(0.5, 1.5, 15, 13);
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Shade(QColor(60, 66, 78), QColor(22, 24, 30), 1.5, 14.5));
    p.drawRoundedRect(body, 1.5, 1.5);
    // The title strip of the console window.
    p.setPen(Qt::NoPen);
    p.setBrush(Shade(QColor(150, 175, 215), QColor(95, 120, 165), 2, 4.5));
    // The strip is drawn without a pen, inside the frame's outline, from y 2 to 4.5.
    p.drawRect(QRectF(1, 2, 14, 2.5));
    // The prompt: a chevron and a cursor.
    QPen green(QColor(100, 235, 100), 1.4);
    green.setCapStyle(Qt::RoundCap);
    green.setJoinStyle(Qt::RoundJoin);
    p.setPen(green);
    p.setBrush(Qt::NoBrush);
    const QPointF chevron[] = {{3.5, 6.8}, {6.3, 9}, {3.5, 11.2}};
    p.drawPolyline(chevron, 3);
    p.drawLine(QPointF(7.8, 11.5), QPointF(11.8, 11.5));
}

void DrawRoomList(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Shade(Qt::white, QColor(222, 228, 238), 1.5, 14.5));
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1, 1);
    // There are three rows at y 4.5, 8 and 11.5. Each is a square marker from y-1.3 to y+1.3 and a
    // text line on that same y.
    for (qreal y : {4.5, 8.0, 11.5}) {
        p.setPen(QPen(QColor(20, 60, 160), 0.8));
        p.setBrush(Shade(QColor(90, 150, 240), QColor(30, 80, 190), y - 1.3, y + 1.3));
        p.drawRoundedRect(QRectF(3.2, y - 1.3, 2.6, 2.6), 0.6, 0.6);
        QPen line(QColor(110, 115, 130), 1.3);
        line.setCapStyle(Qt::RoundCap);
        p.setPen(line);
        p.drawLine(QPointF(7.5, y), QPointF(12.5, y));
    }
}

void DrawPersonSearch(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Shade(QColor(110, 165, 240), QColor(35, 85, 180), 9, 15));
    QPainterPath shoulders;
    shoulders.addRoundedRect(QRectF(0.8, 9.2, 9.6, 7), 4, 4);
    QPainterPath clip;
    // The rounded rectangle reaches 16.2; cutting it at 15.5 gives the shoulders a flat bottom
    // inside the icon.
    clip.addRect(QRectF(0, 0, 16, 15.5));
    p.drawPath(shoulders.intersected(clip));
    p.setBrush(Shade(QColor(255, 225, 190), QColor(225, 170, 125), 2, 8.5));
    p.drawEllipse(QPointF(5.6, 5.3), 3.0, 3.1);
    // The magnifying glass over the bottom right.
    QPen handle(QColor(110, 70, 35), 2.2);
    handle.setCapStyle(Qt::RoundCap);
    p.setPen(handle);
    p.drawLine(QPointF(13.2, 12.6), QPointF(15, 14.6));
    p.setPen(QPen(kOutline, 1.1));
    p.setBrush(QColor(205, 235, 255, 225));
    p.drawEllipse(QPointF(11, 10.2), 3.2, 3.2);
    p.setPen(QPen(QColor(255, 255, 255, 220), 0.9));
    // drawArc takes angles in sixteenths of a degree, so this is a 70-degree arc starting at 100
    // degrees, on the upper left of the lens.
    p.drawArc(QRectF(9.2, 8.4, 3.6, 3.6), 100 * 16, 70 * 16);
}

void DrawHeart(QPainter& p)
{
    QPainterPath heart;
    // The path starts at the bottom point, goes up the left lobe, dips to y 4.2 at x 8, then runs
    // down the right lobe. The right lobe mirrors the left about x = 8.
    heart.moveTo(8, 14.6);
    heart.cubicTo(3, 10.8, 0.8, 7.8, 1.1, 5.1);
    heart.cubicTo(1.4, 2.5, 3.9, 1.1, 5.6, 1.7);
    heart.cubicTo(6.8, 2.1, 7.6, 3.1, 8, 4.2);
    heart.cubicTo(8.4, 3.1, 9.2, 2.1, 10.4, 1.7);
    heart.cubicTo(12.1, 1.1, 14.6, 2.5, 14.9, 5.1);
    heart.cubicTo(15.2, 7.8, 13, 10.8, 8, 14.6);
    p.setPen(QPen(QColor(125, 15, 30), 1));
    p.setBrush(Shade(QColor(255, 115, 125), QColor(195, 20, 40), 1.5, 14.5));
    p.drawPath(heart);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 150));
    // A translucent white oval on the upper left lobe gives the highlight.
    p.drawEllipse(QPointF(4.6, 4.6), 1.5, 1.1);
}

void DrawRoomBubble(QPainter& p)
{
    p.setPen(QPen(QColor(10, 40, 110), 1));
    p.setBrush(Shade(QColor(80, 140, 235), QColor(20, 60, 160), 1.5, 14.5));
    // The tail leaves the body's bottom edge between x 3.5 and 7.5 and points down to (2.5, 15).
    p.drawPath(Bubble(QRectF(0.5, 1.5, 15, 10), {3.5, 11}, {2.5, 15}, {7.5, 11}));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (qreal x : {4.5, 8.0, 11.5})
        p.drawEllipse(QPointF(x, 6.5), 1.15, 1.15);
}

void DrawTwoBubbles(QPainter& p)
{
    // The partner's bubble behind, the user's in front.
    p.setPen(QPen(QColor(130, 70, 0), 1));
    p.setBrush(Shade(QColor(255, 200, 95), QColor(235, 135, 20), 0.5, 10));
    // This orange bubble is drawn first, so the blue one painted next covers its lower left.
    p.drawPath(Bubble(QRectF(5.5, 0.5, 10, 7.5), {11, 7.8}, {14, 10.6}, {14, 7.8}));
    p.setPen(QPen(QColor(10, 40, 110), 1));
    p.setBrush(Shade(QColor(80, 140, 235), QColor(20, 60, 160), 5, 15.5));
    p.drawPath(Bubble(QRectF(0.5, 5, 11, 8), {2.5, 12.8}, {1.8, 15.5}, {6, 12.8}));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (qreal x : {3.5, 6.0, 8.5})
        p.drawEllipse(QPointF(x, 9), 0.95, 0.95);
}

void DrawFileDown(QPainter& p)
{
    QPainterPath page;
    page.moveTo(2.5, 0.5);
    page.lineTo(9.5, 0.5);
    page.lineTo(13.5, 4.5);
    page.lineTo(13.5, 15.5);
    page.lineTo(2.5, 15.5);
    page.closeSubpath();
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Shade(Qt::white, QColor(220, 226, 236), 0.5, 15.5));
    p.drawPath(page);
    // The fold path is left open. Filling closes it back to the start, so the pen draws only the
    // two inner edges of the dog-ear.
    QPainterPath fold;
    fold.moveTo(9.5, 0.5);
    fold.lineTo(9.5, 4.5);
    fold.lineTo(13.5, 4.5);
    p.setBrush(QColor(200, 208, 222));
    p.drawPath(fold);
    // The arrow: shaft and head in one outline.
    QPainterPath arrow;
    // The shaft is 2.8 units wide from y 5 to 9.2; the head spans x 4.2 to 11.8 and ends in a
    // point at (8, 13.4).
    arrow.moveTo(6.6, 5);
    arrow.lineTo(9.4, 5);
    arrow.lineTo(9.4, 9.2);
    arrow.lineTo(11.8, 9.2);
    arrow.lineTo(8, 13.4);
    arrow.lineTo(4.2, 9.2);
    arrow.lineTo(6.6, 9.2);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(15, 85, 25), 0.9));
    p.setBrush(Shade(QColor(110, 210, 100), QColor(25, 135, 40), 5, 13.4));
    p.drawPath(arrow);
}

} // namespace

QPixmap AppIconPixmap(int size) { return DrawAppIcon(size); }

QIcon AppIcon()
{
    QIcon icon;
    // Five sizes are rendered straight from the drawing, so each size has its own pen width and
    // letter size instead of a scaled copy.
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(DrawAppIcon(size));
    return icon;
}

QIcon DebugWindowIcon()
{
    return MakeIcon(DrawConsole);
}

QIcon RoomDirectoryIcon()
{
    return MakeIcon(DrawRoomList);
}

QIcon ConnectedUsersIcon()
{
    return MakeIcon(DrawPersonSearch);
}

QIcon FriendsIcon()
{
    return MakeIcon(DrawHeart);
}

QIcon RoomIcon()
{
    return MakeIcon(DrawRoomBubble);
}

QIcon PrivateDialogueIcon()
{
    return MakeIcon(DrawTwoBubbles);
}

QIcon FileTransfersIcon()
{
    return MakeIcon(DrawFileDown);
}

QIcon WindowKindIcon(int kind)
{
    // The kind numbers follow the list in the header, from 0 (console) to 6 (file transfers).
    switch (kind) {
    case 0:
        return DebugWindowIcon();
    case 1:
        return RoomDirectoryIcon();
    case 2:
        return ConnectedUsersIcon();
    case 3:
        return FriendsIcon();
    case 4:
        return RoomIcon();
    case 5:
        return PrivateDialogueIcon();
    case 6:
        return FileTransfersIcon();
    default:
        return AppIcon();
    }
}

} // namespace res
