#pragma once

#include "chat/ChatRichEdit.h"

namespace framework {
class FormView;
}

// The text of a room window: hovering over a line shows its sender, and a
// click on a line addresses its sender in the input line. It asks the room
// document through the view that holds it.
class CRoomRichEdit : public CChatRichEdit {
    Q_OBJECT
public:
    CRoomRichEdit(framework::FormView* owner, QWidget* parent);

protected:
    bool LineInfoAt(int position, InfoTipText& tip) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void AddressLineAt(int position);

    framework::FormView* m_owner;
};
