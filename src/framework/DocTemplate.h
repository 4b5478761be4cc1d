#pragma once

#include "framework/MenuTable.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace framework {

class Document;
class FormView;
class MdiChildFrame;
class MdiMainFrame;

// Makes the windows of one kind: a document, its MDI child frame and the
// frame's form view, in this order, and lists the open documents of the kind
// in creation order.
class DocTemplate : public QObject {
    Q_OBJECT
public:
    using DocumentFactory = std::function<std::unique_ptr<Document>()>;
    using FrameFactory = std::function<std::unique_ptr<MdiChildFrame>()>;
    using ViewFactory = std::function<std::unique_ptr<FormView>(Document*)>;

    // resourceId names the document strings (and, with menu, the frame's own menu).
    DocTemplate(int resourceId, QString docString, DocumentFactory makeDocument,
                FrameFactory makeFrame, ViewFactory makeView, const MenuTable* menu = nullptr);
    ~DocTemplate() override;

    int ResourceId() const { return m_resourceId; }
    // One of the seven fields of the document string (0: window title ... 6: file type name).
    QString GetDocString(int index) const;
    // The frame's own menu, or nullptr when the main menu stays.
    const MenuTable* Menu() const { return m_menu; }

    void SetMainFrame(MdiMainFrame* mainFrame) { m_mainFrame = mainFrame; }

    const std::vector<Document*>& Documents() const { return m_documents; }

    // The three steps of opening a window.
    Document* CreateNewDocument();
    // The frame and its view, not yet in the main window.
    MdiChildFrame* CreateNewFrame(Document* document);
    // Runs the view's initial update, then shows the frame in the MDI area
    // as the active window, or behind the active one.
    void InitialUpdateFrame(MdiChildFrame* frame, Document* document, bool activate = true);

    // A new window of this kind: the three steps and OnNewDocument; nullptr on failure.
    Document* OpenNewDocument();

    // Closes every document of the template.
    void CloseAllDocuments();
    // Called by a closing document.
    void RemoveDocument(Document* document);

private:
    int m_resourceId;
    QString m_docString;
    DocumentFactory m_makeDocument;
    FrameFactory m_makeFrame;
    ViewFactory m_makeView;
    const MenuTable* m_menu;
    MdiMainFrame* m_mainFrame = nullptr;
    std::vector<Document*> m_documents;
    int m_untitledCount = 0;
};

// A template whose factories make the given classes. Each document is made
// from docArgs (copied into the template: pointers to what the documents
// use), the frame from no arguments, the view from its document.
template <class Doc, class Frame, class View, class... DocArgs>
std::unique_ptr<DocTemplate> MakeDocTemplate(int resourceId, QString docString, const MenuTable* menu = nullptr,
                                             DocArgs... docArgs)
{
    return std::make_unique<DocTemplate>(
        resourceId, std::move(docString),
        [docArgs...] { return std::unique_ptr<Document>(std::make_unique<Doc>(docArgs...)); },
        [] { return std::unique_ptr<MdiChildFrame>(std::make_unique<Frame>()); },
        [](Document* document) { return std::unique_ptr<FormView>(std::make_unique<View>(document)); },
        menu);
}

} // namespace framework
