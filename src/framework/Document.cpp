#include "framework/Document.h"

#include "framework/DocTemplate.h"
#include "framework/FormView.h"
#include "framework/MdiChildFrame.h"

#include <algorithm>

namespace framework {

Document::Document() = default;

// Views and frames are widgets owned by the main window; they may already be
// gone here, so the destructor does not touch them.
Document::~Document() = default;

void Document::SetTitle(const QString& title)
{
    m_title = title;
    emit titleChanged(m_title);
}

void Document::SetModifiedFlag(bool modified)
{
    m_modified = modified;
    if (!modified)
        m_newText = false;
}

bool Document::MarkNewText()
{
    const bool raised = !m_modified && !m_newText;
    m_newText = true;
    return raised;
}

void Document::AddView(FormView* view)
{
    if (std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void Document::RemoveView(FormView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void Document::UpdateAllViews(FormView* sender, int hint, const HintArg& arg)
{
    // A view may close the document while it handles a hint: walk a copy.
    const std::vector<FormView*> views = m_views;
    for (FormView* view : views)
        if (view != sender && std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(sender, hint, arg);
}

bool Document::OnNewDocument()
{
    m_modified = false;
    m_newText = false;
    return true;
}

void Document::OnCloseDocument()
{
    if (m_closed)
        return;
    m_closed = true;
    const std::vector<FormView*> views = m_views;
    m_views.clear();
    for (FormView* view : views) {
        view->DetachDocument();
        if (MdiChildFrame* frame = view->ParentFrame())
            frame->DestroyFrame();
    }
    if (m_template)
        m_template->RemoveDocument(this);
    deleteLater();
}

bool Document::SaveModified()
{
    return true;
}

bool Document::CanCloseFrame(MdiChildFrame*)
{
    return SaveModified();
}

} // namespace framework
