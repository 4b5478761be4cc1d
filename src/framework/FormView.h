#pragma once

#include "framework/AnchorLayout.h"
#include "framework/CommandTarget.h"
#include "framework/DialogUnits.h"
#include "framework/Document.h"

#include <QPointer>
#include <QScrollArea>

namespace framework {

class MdiChildFrame;

// A view laid out like a dialog template: controls placed in dialog units on
// a form surface, moved by a resize table when the window grows. Below the
// form's minimum size the view scrolls instead of squeezing its controls.
class FormView : public QScrollArea, public CommandTarget {
    Q_OBJECT
public:
    // templateId names the form's dialog template (the view's objectName).
    FormView(Document* document, int templateId);
    ~FormView() override;

    Document* GetDocument() const { return m_document; }
    void DetachDocument() { m_document = nullptr; }
    int TemplateId() const { return m_templateId; }

    // The surface that holds the controls.
    QWidget* Form() const { return m_form; }
    const DialogUnits& Units() const { return m_units; }
    AnchorLayout& Layout() { return m_layout; }
    MdiChildFrame* ParentFrame() const;

    // Places a new control on the form at a rectangle in dialog units; its
    // objectName is its identifier.
    template <class Control>
    Control* AddControl(int id, int x, int y, int width, int height)
    {
        auto* control = new Control(m_form);
        PlaceControl(control, id, x, y, width, height);
        return control;
    }
    void PlaceControl(QWidget* control, int id, int x, int y, int width, int height);
    // The control of the form with that identifier, or nullptr.
    QWidget* Control(int id) const;

    // Called once after the frame is created, before it is shown; the default
    // calls OnUpdate(nullptr, 0, {}).
    virtual void OnInitialUpdate();
    virtual void OnUpdate(FormView* sender, int hint, const HintArg& arg);
    // Called when the view's frame becomes (true) or stops being (false) the
    // active window. Activated, the view gives the focus back (RestoreFocus).
    virtual void OnActivateView(bool activate);
    // Gives the focus to the control that had it when the window was last
    // active, or the first time to the one the initial update chose.
    void RestoreFocus();
    // After the initial update, before the frame joins the main window: the
    // control the update gave the focus to waits for the first activation
    // (joining the window would hand it the keyboard at once).
    void HoldInitialFocus();
    // Called after the form surface took a new size.
    virtual void OnSize(QSize size);

    // Fixes the minimum size and the controls' base places, then lays out.
    void StartLayout(QSize minimumSize);

private:
    class Surface;
    bool CanTakeFocus(const QWidget* control) const;
    // The frame is the active window and no switch between windows is under
    // way (the focus then moves on its own, through hidden windows).
    bool IsSettledActive() const;

    QPointer<Document> m_document;
    // The control that gets the focus when the view is activated.
    QPointer<QWidget> m_focus;
    int m_templateId;
    QWidget* m_form;
    DialogUnits m_units;
    AnchorLayout m_layout;
};

} // namespace framework
