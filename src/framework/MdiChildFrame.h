#pragma once

#include "framework/CommandTarget.h"

#include <QMdiSubWindow>

namespace framework {

class Document;
class FormView;

// The frame of one window inside the main window's MDI area. It holds one
// form view; closing it asks the document, which closes itself.
class MdiChildFrame : public QMdiSubWindow, public CommandTarget {
    Q_OBJECT
public:
    MdiChildFrame();

    FormView* GetActiveView() const { return m_view; }
    Document* GetActiveDocument() const;
    void SetView(FormView* view);

    // Shows the document's title in the caption.
    virtual void OnUpdateFrameTitle();
    // Removes the frame from the MDI area at once and deletes it later.
    void DestroyFrame();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    FormView* m_view = nullptr;
};

} // namespace framework
