/*
 * Shows a one-line pop-up in a frameless tool-tip window that never takes the focus. ShowFor
 * chooses the colours, sets the text and calls ShowAt. ShowAt records the point, and LayOut sizes
 * the window to the text in the owner's font and places its bottom edge at that point. ShowAt and
 * Hide test m_shown rather than Qt's visibility, so a second ShowAt while the tip is up is
 * refused. Any mouse move or press over the tip hides it.
 */
#include "controls/InfoTip.h"

#include "framework/Cp1252.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <cstdlib>

namespace {

// The thin border, and the room the text gets inside it.
constexpr int kBorder = 1;
constexpr int kPadX = 4;
constexpr int kPadY = 1;

int Luma(const QColor& c)
{
    // A weighted brightness from 0 to 255, with weights summing to 1000. White gives 255; pure red
    // gives 255 × 299 / 1000 = 76.
    return (c.red() * 299 + c.green() * 587 + c.blue() * 114) / 1000;
}

} // namespace

CInfoTip::CInfoTip(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint),
      m_owner(owner)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    hide();
}

void CInfoTip::SetText(const QString& text, const QColor& textColour)
{
    m_text = text;
    m_textColour = textColour;
    // While the tip is hidden, the new text waits for the next ShowAt.
    if (m_shown)
        LayOut();
}

void CInfoTip::SetBackground(const QColor& colour)
{
    m_background = colour;
    update();
}

bool CInfoTip::ShowAt(const QPoint& screenPoint)
{
    if (m_text.isEmpty() || m_shown)
        return false;
    m_point = screenPoint;
    m_shown = true;
    LayOut();
    return true;
}

bool CInfoTip::Hide()
{
    if (!m_shown)
        return false;
    hide();
    m_shown = false;
    return true;
}

bool CInfoTip::ShowFor(const InfoTipText& tip, const QPoint& screenPoint)
{
    // The tip is hidden first because ShowAt refuses while it is shown; this way a tip already up
    // is replaced.
    Hide();
    const QPalette palette = QApplication::palette();
    const QColor background = tip.hasColour ? tip.colour : palette.color(QPalette::ToolTipBase);
    const QColor text = tip.hasColour ? InverseOf(tip.colour) : palette.color(QPalette::ToolTipText);
    SetText(framework::FromCp1252(tip.text), text);
    SetBackground(background);
    return ShowAt(screenPoint);
}

QColor CInfoTip::InverseOf(const QColor& colour)
{
    const QColor inverse(255 - colour.red(), 255 - colour.green(), 255 - colour.blue());
    // For grey (128,128,128) the inverse is (127,127,127). Their lumas differ by 1, under 40, and
    // luma 128 is at least 128, so the text is black.
    if (std::abs(Luma(inverse) - Luma(colour)) >= 40)
        return inverse;
    return Luma(colour) >= 128 ? QColor(Qt::black) : QColor(Qt::white);
}

void CInfoTip::LayOut()
{
    // The font is read at each layout, so a change of the owner's font applies the next time the
    // tip is shown.
    setFont(m_owner ? m_owner->font() : QApplication::font());
    const QFontMetrics metrics(font());
    const QSize size(metrics.horizontalAdvance(m_text) + 2 * (kBorder + kPadX),
                     metrics.height() + 2 * (kBorder + kPadY));
    // The bottom edge at the point: the tip sits just above what it describes.
    setGeometry(m_point.x(), m_point.y() - size.height(), size.width(), size.height());
    show();
    update();
}

void CInfoTip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    painter.setPen(palette().color(QPalette::Shadow));
    // The rectangle is shrunk by one pixel so that the 1-pixel frame is drawn inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(m_textColour);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

void CInfoTip::mouseMoveEvent(QMouseEvent* event)
{
    Hide();
    event->accept();
}

void CInfoTip::mousePressEvent(QMouseEvent* event)
{
    // Swallowed: the click only takes the tip away.
    Hide();
    event->accept();
}
