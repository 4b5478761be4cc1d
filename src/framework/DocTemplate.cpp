#include "framework/DocTemplate.h"

#include "framework/Document.h"
#include "framework/FormView.h"
#include "framework/MdiChildFrame.h"
#include "framework/MdiMainFrame.h"

#include <algorithm>

namespace framework {

DocTemplate::DocTemplate(int resourceId, QString docString, DocumentFactory makeDocument,
                         FrameFactory makeFrame, ViewFactory makeView, const MenuTable* menu)
    : m_resourceId(resourceId),
      m_docString(std::move(docString)),
      m_makeDocument(std::move(makeDocument)),
      m_makeFrame(std::move(makeFrame)),
      m_makeView(std::move(makeView)),
      m_menu(menu)
{
}

DocTemplate::~DocTemplate() = default;

QString DocTemplate::GetDocString(int index) const
{
    const QStringList fields = m_docString.split(QLatin1Char('\n'));
    return index >= 0 && index < fields.size() ? fields.at(index) : QString();
}

Document* DocTemplate::CreateNewDocument()
{
    std::unique_ptr<Document> owned = m_makeDocument();
    if (!owned)
        return nullptr;
    Document* document = owned.release();
    document->setParent(this); // the template owns its documents
    document->SetDocTemplate(this);
    m_documents.push_back(document);
    return document;
}

MdiChildFrame* DocTemplate::CreateNewFrame(Document* document)
{
    if (!m_mainFrame || !document)
        return nullptr;
    std::unique_ptr<MdiChildFrame> frame = m_makeFrame();
    std::unique_ptr<FormView> view = m_makeView(document);
    if (!frame || !view)
        return nullptr;
    frame->SetView(view.release()); // the frame owns its view
    // The main window takes it at its initial update; until then
    // InitialUpdateFrame or DestroyFrame must follow.
    return frame.release();
}

void DocTemplate::InitialUpdateFrame(MdiChildFrame* frame, Document*, bool activate)
{
    // The control that the view gives the focus to gets it when the window
    // is activated, not from the window the user is typing in now.
    if (FormView* view = frame->GetActiveView()) {
        view->OnInitialUpdate();
        view->HoldInitialFocus();
    }
    frame->OnUpdateFrameTitle();
    m_mainFrame->ShowNewFrame(frame, activate);
}

Document* DocTemplate::OpenNewDocument()
{
    Document* document = CreateNewDocument();
    if (!document)
        return nullptr;
    MdiChildFrame* frame = CreateNewFrame(document);
    if (!frame || !document->OnNewDocument()) {
        if (frame)
            frame->DestroyFrame();
        RemoveDocument(document);
        document->deleteLater();
        return nullptr;
    }
    // The default title, "<document name><n>", until the owner gives its own.
    document->SetTitle(GetDocString(1) + QString::number(++m_untitledCount));
    InitialUpdateFrame(frame, document);
    return document;
}

void DocTemplate::CloseAllDocuments()
{
    // Closing one document may close others (a room closes its dialogues):
    // walk a copy and skip those already gone.
    const std::vector<Document*> documents = m_documents;
    for (Document* document : documents)
        if (std::find(m_documents.begin(), m_documents.end(), document) != m_documents.end())
            document->OnCloseDocument();
}

void DocTemplate::RemoveDocument(Document* document)
{
    m_documents.erase(std::remove(m_documents.begin(), m_documents.end(), document), m_documents.end());
}

} // namespace framework
