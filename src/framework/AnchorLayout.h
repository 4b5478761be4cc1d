#pragma once

#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace framework {

// How one control follows a change of its form's size: each edge either
// stays (false) or moves by the change in width (left, right) or height
// (top, bottom). Moving both edges of a side moves the control; moving one
// stretches it.
struct Anchor {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
};

// One row of a view's resize table: the control's identifier and its anchor.
struct AnchorRule {
    int id;
    Anchor anchor;
};

// Lays out the controls of a form view by their resize table. The geometry
// the controls have when Start is called is their place at the minimum size;
// at any larger size each followed edge moves by the difference. Smaller
// sizes are clamped to the minimum.
class AnchorLayout {
public:
    void Add(QWidget* control, Anchor anchor);
    // Adds every control of form named after an identifier of the table.
    void AddTable(QWidget* form, const std::vector<AnchorRule>& table);

    // Records the minimum size and the controls' places at it.
    void Start(QSize minimumSize);
    bool IsStarted() const { return m_started; }
    QSize MinimumSize() const { return m_minimum; }

    // Lays the controls out for a form of the given size.
    void Apply(QSize size);

private:
    struct Item {
        QWidget* control;
        Anchor anchor;
        QRect base;
    };
    std::vector<Item> m_items;
    QSize m_minimum;
    bool m_started = false;
};

} // namespace framework
