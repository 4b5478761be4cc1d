#pragma once

#include "framework/CommandTarget.h"

#include <QObject>
#include <QString>
#include <any>
#include <vector>

namespace framework {

class DocTemplate;
class FormView;
class MdiChildFrame;

// The argument of an update hint. Documents pass pointers to the data they
// own (for example a const member list*); views read them with std::any_cast.
using HintArg = std::any;

// A document: the data of one window, shown by its views. It tells its views
// of each change with a numbered update hint and an argument.
class Document : public QObject, public CommandTarget {
    Q_OBJECT
public:
    Document();
    ~Document() override;

    const QString& GetTitle() const { return m_title; }
    // Sets the title and has every frame of the document show it.
    virtual void SetTitle(const QString& title);

    bool IsModified() const { return m_modified; }
    // Clearing the flag clears the new-text mark too: both mean "not seen yet".
    virtual void SetModifiedFlag(bool modified = true);

    // What a window's tab tells of it, lowest first. The modified flag stays
    // the strong mark; new text is the light one beneath it.
    enum Activity { NoActivity = 0, NewText = 1, Marked = 2 };
    Activity ActivityLevel() const { return m_modified ? Marked : m_newText ? NewText : NoActivity; }
    // Text came that nobody has seen yet. True when that raised the level,
    // so the caller knows the tab must be drawn again.
    bool MarkNewText();

    const std::vector<FormView*>& Views() const { return m_views; }
    void AddView(FormView* view);
    void RemoveView(FormView* view);

    // Calls OnUpdate of every view except sender.
    void UpdateAllViews(FormView* sender, int hint = 0, const HintArg& arg = {});

    DocTemplate* GetDocTemplate() const { return m_template; }
    void SetDocTemplate(DocTemplate* docTemplate) { m_template = docTemplate; }

    // True once OnCloseDocument has run: the document is on its way out.
    bool IsClosed() const { return m_closed; }

    virtual bool OnNewDocument();
    // Closes the document: destroys its frames and views, leaves its template's
    // list at once and is deleted when control returns to the event loop.
    virtual void OnCloseDocument();
    // Asked before a frame closes the document; false keeps it open.
    virtual bool SaveModified();
    virtual bool CanCloseFrame(MdiChildFrame* frame);

signals:
    void titleChanged(const QString& title);

private:
    QString m_title;
    bool m_modified = false;
    bool m_newText = false;
    bool m_closed = false;
    std::vector<FormView*> m_views;
    DocTemplate* m_template = nullptr;
};

} // namespace framework
