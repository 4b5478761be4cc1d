/*
 * Keeps each control's rectangle at the form's minimum size and moves its anchored edges by how
 * far the form exceeds that size.
 */
#include "framework/AnchorLayout.h"

#include <QWidget>

namespace framework {

void AnchorLayout::Add(QWidget* control, Anchor anchor)
{
    // The geometry stored here is replaced by the one Start reads.
    m_items.push_back({control, anchor, control->geometry()});
}

void AnchorLayout::AddTable(QWidget* form, const std::vector<AnchorRule>& table)
{
    for (const AnchorRule& rule : table) {
        const QString name = QString::number(rule.id);
        // The identifier is matched as decimal text against the object names of direct children.
        // Every child with that name is added.
        for (QWidget* control : form->findChildren<QWidget*>(name, Qt::FindDirectChildrenOnly))
            Add(control, rule.anchor);
    }
}

void AnchorLayout::Start(QSize minimumSize)
{
    m_minimum = minimumSize;
    for (Item& item : m_items)
        item.base = item.control->geometry();
    m_started = true;
}

void AnchorLayout::Apply(QSize size)
{
    // Before Start there is no base geometry to work from, so Apply does nothing.
    if (!m_started)
        return;
    // With a minimum width of 400 and a form 520 wide, dx is 120. A control at x 10, 100 wide,
    // anchored only on the right then becomes 220 wide. A form 300 wide gives dx 0.
    const int dx = qMax(size.width(), m_minimum.width()) - m_minimum.width();
    const int dy = qMax(size.height(), m_minimum.height()) - m_minimum.height();
    for (const Item& item : m_items) {
        QRect r = item.base;
        const int left = r.left() + (item.anchor.left ? dx : 0);
        const int top = r.top() + (item.anchor.top ? dy : 0);
        const int right = r.x() + r.width() + (item.anchor.right ? dx : 0);
        const int bottom = r.y() + r.height() + (item.anchor.bottom ? dy : 0);
        // Width and height are clamped to 0, so they never go negative.
        item.control->setGeometry(left, top, qMax(0, right - left), qMax(0, bottom - top));
    }
}

} // namespace framework
