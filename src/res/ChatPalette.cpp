#include "res/ChatPalette.h"

#include <QApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>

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

double CChatPalette::Luminance(const QColor& colour)
{
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

double CChatPalette::Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor CChatPalette::Readable(const QColor& colour, const QColor& background)
{
    constexpr double kEnough = 3.0;
    constexpr double kAimed = 4.5;
    if (!colour.isValid() || Contrast(colour, background) >= kEnough)
        return colour;
    float hue = 0, saturation = 0, lightness = 0, alpha = 0;
    colour.toHsl().getHslF(&hue, &saturation, &lightness, &alpha);
    QColor darker = colour;
    // Small steps keep the shade as light as the aim allows.
    while (lightness > 0 && Contrast(darker, background) < kAimed) {
        lightness = std::max(0.0f, lightness - 0.01f);
        darker = QColor::fromHslF(hue, saturation, lightness, alpha).toRgb();
    }
    return darker;
}
