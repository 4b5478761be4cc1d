/*
 * An MDI subwindow that holds one form view and shows its document's title, refreshed on
 * titleChanged. Closing is routed to the document, which destroys the frame through DestroyFrame;
 * a frame without a document destroys itself.
 */
#include "framework/MdiChildFrame.h"

#include "framework/Document.h"
#include "framework/FormView.h"
#include "framework/WindowTitle.h"

#include <QCloseEvent>
#include <QMdiArea>

namespace framework {

MdiChildFrame::MdiChildFrame()
{
    // Deletion goes through DestroyFrame only.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

Document* MdiChildFrame::GetActiveDocument() const
{
    return m_view ? m_view->GetDocument() : nullptr;
}

void MdiChildFrame::SetView(FormView* view)
{
    m_view = view;
    setWidget(view);
    if (Document* document = view->GetDocument())
        connect(document, &Document::titleChanged, this, [this] { OnUpdateFrameTitle(); });
}

void MdiChildFrame::OnUpdateFrameTitle()
{
    if (const Document* document = GetActiveDocument())
        SetPlainWindowTitle(*this, document->GetTitle());
}

void MdiChildFrame::DestroyFrame()
{
    // Leaving the area first keeps it from listing a frame that is waiting for deletion.
    if (QMdiArea* area = mdiArea())
        area->removeSubWindow(this);
    hide();
    deleteLater();
}

void MdiChildFrame::closeEvent(QCloseEvent* event)
{
    // The document decides: it destroys this frame when it closes.
    event->ignore();
    Document* document = GetActiveDocument();
    if (!document) {
        DestroyFrame();
        return;
    }
    if (document->CanCloseFrame(this))
        document->OnCloseDocument();
}

} // namespace framework
