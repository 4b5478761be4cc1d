/*
 * Handles right presses like the member list, but with the menu given at construction. A right
 * press over an entry selects it without selChange, hides the tip and emits the chosen command.
 * Other buttons go to CColorListBox.
 */
#include "controls/PeopleListBox.h"

#include <QMouseEvent>

CPeopleListBox::CPeopleListBox(std::vector<framework::PopupItem> menu, QWidget* parent)
    : CColorListBox(parent, true),
      m_menu(std::move(menu))
{
}

void CPeopleListBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        CColorListBox::mousePressEvent(event);
        return;
    }
    event->accept();
    const int item = ItemFromPoint(event->position().toPoint());
    if (item < 0)
        return;
    SetCurSel(item);
    HideTip();
    const int chosen = framework::prompts().PopupMenu(m_menu, event->globalPosition().toPoint());
    // A result of 0 emits nothing.
    if (chosen != 0)
        emit menuCommand(chosen);
}
