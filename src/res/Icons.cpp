#include "res/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace res {

namespace {

QPixmap DrawAppIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;

    // A rounded bubble with a tail at the bottom left.
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.68), s * 0.18, s * 0.18);
    QPainterPath tail;
    tail.moveTo(s * 0.22, s * 0.66);
    tail.lineTo(s * 0.14, s * 0.94);
    tail.lineTo(s * 0.46, s * 0.70);
    tail.closeSubpath();
    bubble = bubble.united(tail);

    QLinearGradient fill(0, 0, 0, s);
    fill.setColorAt(0, QColor(70, 130, 230));
    fill.setColorAt(1, QColor(20, 60, 160));
    painter.setPen(QPen(QColor(10, 40, 110), qMax(1.0, s / 32)));
    painter.setBrush(fill);
    painter.drawPath(bubble);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(qMax(6, int(s * 0.5)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.68), Qt::AlignCenter, QStringLiteral("V"));
    return pixmap;
}

} // namespace

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(DrawAppIcon(size));
    return icon;
}

} // namespace res
