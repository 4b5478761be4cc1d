#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <string>

// What a document answers when a control asks for the tip of an entry or a
// line: a Windows-1252 text and, when it has one, the colour that stands for
// the user it describes.
struct InfoTipText {
    std::string text;
    QColor colour;
    bool hasColour = false;
};

// The one-line pop-up shown over list entries and chat lines. It sits just
// above the point it is shown at, stays on top without taking the focus, and
// goes away as soon as the mouse moves over it or clicks it.
class CInfoTip : public QWidget {
    Q_OBJECT
public:
    // owner: the control whose font the tip uses; the tip lives as long as it.
    explicit CInfoTip(QWidget* owner);

    void SetText(const QString& text, const QColor& textColour);
    void SetBackground(const QColor& colour);

    // Shows the tip with its bottom-left corner at the screen point. False,
    // and nothing changes, when the text is empty or the tip is already shown.
    bool ShowAt(const QPoint& screenPoint);
    // Hides the tip; returns whether it was shown.
    bool Hide();

    bool IsShown() const { return m_shown; }
    QString Text() const { return m_text; }
    QColor TextColour() const { return m_textColour; }
    QColor Background() const { return m_background; }
    QPoint RequestedPoint() const { return m_point; }

    // The hover protocol's way to show a tip: hidden first, then the text in
    // the inverse of the colour on that colour. Without a colour the tip takes
    // the system's tool-tip colours.
    bool ShowFor(const InfoTipText& tip, const QPoint& screenPoint);

    // Each of red, green and blue replaced by 255 minus it; for the mid greys,
    // whose inverse is the same grey, black or white instead so the text can
    // be read.
    static QColor InverseOf(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void LayOut();

    QWidget* m_owner;
    QString m_text;
    QColor m_textColour = Qt::black;
    QColor m_background = Qt::white;
    QPoint m_point;
    bool m_shown = false;
};
