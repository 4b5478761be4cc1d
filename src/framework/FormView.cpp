/*
 * Builds a scrollable form whose Surface child holds the controls, each placed in dialog units and
 * found again by its numeric objectName. The Surface's resizes drive the anchor layout. The view
 * joins its document's views on construction and leaves them on destruction. It remembers the
 * control focused while its frame is the settled active window and gives the focus back on
 * activation.
 */
#include "framework/FormView.h"

#include "framework/MdiChildFrame.h"
#include "framework/MdiMainFrame.h"

#include <QApplication>
#include <QMdiArea>
#include <QResizeEvent>

namespace framework {

class FormView::Surface : public QWidget {
public:
    explicit Surface(FormView* view)
        : QWidget(view), m_view(view)
    {
    }

protected:
    // The surface, not the scroll area, carries the form's size, so the layout follows the form
    // even while the view scrolls.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_view->OnSize(event->size());
    }

private:
    FormView* m_view;
};

FormView::FormView(Document* document, int templateId)
    : m_document(document),
      m_templateId(templateId),
      m_form(new Surface(this)),
      m_units(font())
{
    setObjectName(QString::number(templateId));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    m_form->setAutoFillBackground(true);
    setWidget(m_form);
    if (document)
        document->AddView(this);
    // Focus moves while the frame is inactive or windows are switching are ignored, so passing
    // through hidden windows never overwrites the remembered control.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_form->isAncestorOf(now) && IsSettledActive())
            m_focus = now;
    });
}

FormView::~FormView()
{
    if (m_document)
        m_document->RemoveView(this);
}

MdiChildFrame* FormView::ParentFrame() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<MdiChildFrame*>(w))
            return frame;
    return nullptr;
}

void FormView::PlaceControl(QWidget* control, int id, int x, int y, int width, int height)
{
    control->setParent(m_form);
    control->setObjectName(QString::number(id));
    control->setGeometry(m_units.Rect(x, y, width, height));
}

QWidget* FormView::Control(int id) const
{
    // Direct children only, so a nested widget with the same name is not returned.
    return m_form->findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void FormView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, {});
}

void FormView::OnUpdate(FormView*, int, const HintArg&)
{
}

void FormView::OnActivateView(bool activate)
{
    if (activate)
        RestoreFocus();
}

void FormView::RestoreFocus()
{
    if (CanTakeFocus(m_focus) && !m_focus->hasFocus())
        m_focus->setFocus(Qt::ActiveWindowFocusReason);
}

bool FormView::IsSettledActive() const
{
    MdiChildFrame* frame = ParentFrame();
    const QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    const auto* mainFrame = area ? qobject_cast<const MdiMainFrame*>(area->window()) : nullptr;
    return mainFrame && mainFrame->ActiveFrame() == frame && !mainFrame->IsSwitchingWindows();
}

void FormView::HoldInitialFocus()
{
    QWidget* control = m_form->focusWidget();
    if (!control)
        return;
    if (!m_focus)
        m_focus = control;
    // Cleared here so the control does not take the keyboard when the frame enters the MDI area.
    control->clearFocus();
}

bool FormView::CanTakeFocus(const QWidget* control) const
{
    return control && m_form->isAncestorOf(control) && control->isEnabled() && control->focusPolicy() != Qt::NoFocus
        && control->isVisibleTo(m_form);
}

void FormView::OnSize(QSize size)
{
    m_layout.Apply(size);
}

void FormView::StartLayout(QSize minimumSize)
{
    m_layout.Start(minimumSize);
    m_form->setMinimumSize(minimumSize);
    // Lays out at once for the current size, since no resize may follow.
    m_layout.Apply(m_form->size());
}

} // namespace framework
