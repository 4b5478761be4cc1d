#pragma once

#include <QColor>
#include <array>

// The chat colours every window draws with: the twelve colours a message,
// a pseudonym or a list entry takes by its palette index, followed by the 25
// system colours of the style.
class CChatPalette {
public:
    // The system colours are read from the application's palette now.
    CChatPalette();

    // The twelve chat colours; an index outside 0 to 11 gives black.
    static QColor ChatColor(int index);
    // The 12 chat colours followed by the 25 system colours.
    QColor PaletteColor(int index) const;

    // Relative luminance (0 black to 1 white) and the contrast ratio of two
    // colours (1 to 21), as the usual accessibility rules reckon them.
    static double Luminance(const QColor& colour);
    static double Contrast(const QColor& a, const QColor& b);
    // The colour to draw text in when colours are to be readable: the colour
    // itself when it stands out at least 3:1 from the background, otherwise
    // the same hue darkened until it stands out 4.5:1 (or as far as it goes).
    static QColor Readable(const QColor& colour, const QColor& background = QColor(Qt::white));

private:
    std::array<QColor, 37> m_colours;
};
