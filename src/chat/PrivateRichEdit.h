#pragma once

#include "chat/ChatRichEdit.h"

namespace framework {
class FormView;
}

// The text of a private-dialogue window: hovering over a line shows its
// sender; clicks do only what any text does.
class CPrivateRichEdit : public CChatRichEdit {
    Q_OBJECT
public:
    CPrivateRichEdit(framework::FormView* owner, QWidget* parent);

protected:
    bool LineInfoAt(int position, InfoTipText& tip) override;

private:
    framework::FormView* m_owner;
};
