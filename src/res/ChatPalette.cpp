#include "res/ChatPalette.h"

#include <QApplication>
#include <QPalette>

namespace {

constexpr std::array<QRgb, 12> kChatColors = {
    qRgb(0, 0, 0),       // Noir
    qRgb(0, 0, 255),     // Bleu
    qRgb(255, 0, 0),     // Rouge
    qRgb(255, 140, 220), // Rose
    qRgb(255, 128, 0),   // Orange
    qRgb(128, 128, 128), // Gris
    qRgb(0, 0, 128),     // Bleu Nuit
    qRgb(192, 0, 0),     // Bordeau
    qRgb(0, 255, 0),     // Vert
    qRgb(128, 0, 128),   // Mauve
    qRgb(192, 192, 0),   // Or
    qRgb(0, 0, 0),       // Arc-en-ciel: drawn per character
};

// The 25 system colours, in their classic order, from the style's palette.
std::array<QColor, 25> SystemColors(const QPalette& p)
{
    using P = QPalette;
    return {
        p.color(P::Button),                     // scroll bar
        p.color(P::Window),                     // desktop
        p.color(P::Highlight),                  // active caption
        p.color(P::Mid),                        // inactive caption
        p.color(P::Window),                     // menu
        p.color(P::Base),                       // window
        p.color(P::Shadow),                     // window frame
        p.color(P::WindowText),                 // menu text
        p.color(P::Text),                       // window text
        p.color(P::HighlightedText),            // caption text
        p.color(P::Mid),                        // active border
        p.color(P::Midlight),                   // inactive border
        p.color(P::Dark),                       // application workspace
        p.color(P::Highlight),                  // highlight
        p.color(P::HighlightedText),            // highlighted text
        p.color(P::Button),                     // button face
        p.color(P::Dark),                       // button shadow
        p.color(P::Disabled, P::Text),          // grey text
        p.color(P::ButtonText),                 // button text
        p.color(P::Inactive, P::WindowText),    // inactive caption text
        p.color(P::Light),                      // button highlight
        p.color(P::Shadow),                     // 3-D dark shadow
        p.color(P::Midlight),                   // 3-D light
        p.color(P::ToolTipText),                // info text
        p.color(P::ToolTipBase),                // info background
    };
}

} // namespace

CChatPalette::CChatPalette()
{
    for (std::size_t i = 0; i < kChatColors.size(); ++i)
        m_colours[i] = QColor(kChatColors[i]);
    const auto system = SystemColors(QApplication::palette());
    for (std::size_t i = 0; i < system.size(); ++i)
        m_colours[kChatColors.size() + i] = system[i];
}

QColor CChatPalette::ChatColor(int index)
{
    if (index < 0 || index >= int(kChatColors.size()))
        return QColor(Qt::black);
    return QColor(kChatColors[std::size_t(index)]);
}

QColor CChatPalette::PaletteColor(int index) const
{
    if (index < 0 || index >= int(m_colours.size()))
        return QColor(Qt::black);
    return m_colours[std::size_t(index)];
}
