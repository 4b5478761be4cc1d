#include "chat/RoomRichEdit.h"

#include "chat/VuroSalonDoc.h"
#include "framework/FormView.h"

#include <QMouseEvent>

CRoomRichEdit::CRoomRichEdit(framework::FormView* owner, QWidget* parent)
    : CChatRichEdit(parent),
      m_owner(owner)
{
}

bool CRoomRichEdit::LineInfoAt(int position, InfoTipText& tip)
{
    auto* room = m_owner ? qobject_cast<CVuroSalonDoc*>(m_owner->GetDocument()) : nullptr;
    return room && room->LineInfoAt(position, tip);
}

void CRoomRichEdit::AddressLineAt(int position)
{
    if (auto* room = m_owner ? qobject_cast<CVuroSalonDoc*>(m_owner->GetDocument()) : nullptr)
        room->AddressLineAt(position);
}

void CRoomRichEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // A click on a link opens it (the base does) instead of addressing the sender.
    const bool onLink = !HasSelection() && !LinkUnder(event->position().toPoint()).isEmpty();
    if (event->button() == Qt::LeftButton && !onLink) {
        AddressLineAt(PositionAt(event->position().toPoint()));
        // Selected text stays copyable: the text takes the focus back from
        // the input line.
        if (HasSelection())
            setFocus(Qt::MouseFocusReason);
    }
    CChatRichEdit::mouseReleaseEvent(event);
}

void CRoomRichEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    CChatRichEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && LinkUnder(event->position().toPoint()).isEmpty())
        AddressLineAt(PositionAt(event->position().toPoint()));
}
