/*
 * Converts dialog units to pixels: a quarter of the font's average letter width across, an eighth
 * of its line height down.
 */
#include "framework/DialogUnits.h"

#include <QFontMetrics>

namespace framework {

DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    // The average width of the 52 Latin letters, rounded, as dialog managers measure it.
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_baseX = qMax(1, (letters + 26) / 52);
    m_baseY = qMax(1, metrics.height());
}

int DialogUnits::X(int units) const
{
    // Rounds to nearest: with base 7, 10 units give (70 + 2) / 4 = 18 pixels.
    return (units * m_baseX + 2) / 4;
}

int DialogUnits::Y(int units) const
{
    return (units * m_baseY + 4) / 8;
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const
{
    const int left = X(x);
    const int top = Y(y);
    // Converting both edges keeps neighbouring controls free of rounding gaps.
    return QRect(left, top, X(x + width) - left, Y(y + height) - top);
}

} // namespace framework
