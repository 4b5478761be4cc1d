/*
 * The chat document base. OpenWindow builds a document and frame from a template, then numbers,
 * keys and titles the document. The modified flag doubles as the tab's activity mark.
 */
#include "chat/VuroClient3Doc.h"

#include "framework/DocTemplate.h"
#include "framework/MdiChildFrame.h"
#include "host/WindowHost.h"

CVuroClient3Doc::CVuroClient3Doc(IWindowHost* host)
    : m_host(host)
{
}

CVuroClient3Doc* CVuroClient3Doc::OpenWindow(framework::DocTemplate* docTemplate, int number,
                                             const std::string& key, bool activate)
{
    if (!docTemplate)
        return nullptr;
    framework::Document* document = docTemplate->CreateNewDocument();
    if (!document)
        return nullptr;
    framework::MdiChildFrame* frame = docTemplate->CreateNewFrame(document);
    // With no frame, the half-made document is taken back from the template and deleted later, so
    // nothing stays registered.
    if (!frame) {
        docTemplate->RemoveDocument(document);
        document->deleteLater();
        return nullptr;
    }
    document->OnNewDocument();
    docTemplate->InitialUpdateFrame(frame, document, activate);
    auto* doc = qobject_cast<CVuroClient3Doc*>(document);
    if (!doc)
        return nullptr;
    // The number and key are set only after the frame's initial update, and the title follows
    // them.
    doc->SetWindowNumber(number);
    if (!key.empty())
        doc->SetWindowKey(key);
    doc->UpdateTitle();
    return doc;
}

void CVuroClient3Doc::SetModifiedFlag(bool modified)
{
    // Only raising the flag redraws the tabs; clearing it does not.
    if (modified && m_host)
        m_host->RedrawTabs();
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
