#include "chat/VuroClient3Doc.h"

#include "app/MainFrame.h"
#include "framework/Application.h"

CVuroClient3Doc::CVuroClient3Doc()
    : m_mainFrame(CMainFrame::Get())
{
}

void CVuroClient3Doc::SetModifiedFlag(bool modified)
{
    if (modified && m_mainFrame)
        m_mainFrame->RedrawTabs();
    Document::SetModifiedFlag(modified);
}

bool CVuroClient3Doc::OnNewDocument()
{
    return Document::OnNewDocument();
}

void CVuroClient3Doc::OnCloseDocument()
{
    Document::OnCloseDocument();
}

bool CVuroClient3Doc::SaveModified()
{
    return true;
}

void CVuroClient3Doc::OnFinalRelease()
{
    OnCloseDocument();
}

void CVuroClient3Doc::UpdateTitle()
{
    SetTitle(QStringLiteral("Pas de Titre"));
}
