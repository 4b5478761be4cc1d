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

private:
    std::array<QColor, 37> m_colours;
};
