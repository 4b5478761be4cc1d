/*
 * A private window's text that takes each hover tooltip from the dialogue document behind its
 * view; without such a document, no tooltip shows.
 */
#include "chat/PrivateRichEdit.h"

#include "chat/VuroPVDoc.h"
#include "framework/FormView.h"

CPrivateRichEdit::CPrivateRichEdit(framework::FormView* owner, QWidget* parent)
    : CChatRichEdit(parent),
      m_owner(owner)
{
}

bool CPrivateRichEdit::LineInfoAt(int position, InfoTipText& tip)
{
    auto* dialogue = m_owner ? qobject_cast<CVuroPVDoc*>(m_owner->GetDocument()) : nullptr;
    return dialogue && dialogue->LineInfoAt(position, tip);
}
