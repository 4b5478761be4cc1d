/*
 * The form of a private dialogue window: the conversation text, an input line with colour and mode
 * lists, and buttons that forward to the CVuroPVDoc. The document's hints arrive in OnUpdate and
 * are dispatched by kind to show, recolour, restamp or trim the text. Each handler unpacks its
 * std::any argument and does nothing when the type does not match. The view's own m_showTimes, set
 * by the checkbox before the document broadcasts TimesToggled, decides whether new and toggled
 * lines carry stamps.
 */
#include "chat/VuroPVView.h"

#include "chat/ChatInput.h"
#include "chat/ChatLineShown.h"
#include "chat/PrivateRichEdit.h"
#include "chat/VuroPVDoc.h"
#include "framework/Cp1252.h"
#include "res/Resource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using namespace res;

namespace {

constexpr int kAddToFriends = 1;
constexpr int kMail = 3;
constexpr int kProfile = 4;

// The pointer form of std::any_cast yields null instead of throwing when the hint holds some other
// type.
ChatLineList* LinesOf(const framework::HintArg& arg)
{
    const auto* lines = std::any_cast<ChatLineList*>(&arg);
    return lines ? *lines : nullptr;
}

} // namespace

CVuroPVView::CVuroPVView(framework::Document* document)
    : FormView(document, IDD_VUROPV_FORM)
{
    AddControl<QGroupBox>(IDC_PV_GROUP, 4, 3, 249, 78)->setTitle(QStringLiteral("Dialogue en PV"));
    AddControl<QGroupBox>(IDC_PV_OPTIONS_GROUP, 256, 3, 74, 79)->setTitle(QStringLiteral("Options"));

    // The text is created with this view as its owner, so it can reach the document for tooltips,
    // and is placed like the AddControl controls.
    m_text = new CPrivateRichEdit(this, Form());
    PlaceControl(m_text, IDC_PV_TEXT, 10, 12, 237, 32);
    m_input = AddControl<CChatInputLine>(IDC_PV_INPUT, 10, 46, 237, 14);
    // Drop-down lists take the height of their closed box.
    m_colour = AddControl<QComboBox>(IDC_PV_COLOUR, 10, 63, 52, 13);
    FillColourList(m_colour);
    m_mode = AddControl<QComboBox>(IDC_PV_MODE, 67, 63, 51, 13);
    FillModeList(m_mode);
    auto* ignore = AddControl<QPushButton>(IDC_PV_IGNORE, 125, 62, 35, 14);
    ignore->setText(QStringLiteral("Ignorer"));
    auto* end = AddControl<QPushButton>(IDC_PV_END, 165, 62, 40, 14);
    end->setText(QStringLiteral("Terminer"));
    auto* send = AddControl<QPushButton>(IDC_PV_SEND, 210, 62, 36, 14);
    send->setText(QStringLiteral("Envoyer"));
    send->setDefault(true);

    m_times = AddControl<QCheckBox>(IDC_PV_TIMES, 262, 16, 63, 10);
    m_times->setText(QStringLiteral("Afficher l'heure"));
    auto* addFriend = AddControl<QPushButton>(IDC_PV_ADD_FRIEND, 262, 28, 62, 14);
    addFriend->setText(QStringLiteral("Ajouter aux amis"));
    auto* profile = AddControl<QPushButton>(IDC_PV_PROFILE, 262, 45, 62, 14);
    profile->setText(QStringLiteral("Profil"));
    auto* mail = AddControl<QPushButton>(IDC_PV_MAIL, 262, 62, 62, 14);
    mail->setText(QStringLiteral("Mail"));

    // TabFocus keeps a mouse click on these controls from taking focus off the input line.
    for (QWidget* control : {static_cast<QWidget*>(ignore), static_cast<QWidget*>(end), static_cast<QWidget*>(send),
                             static_cast<QWidget*>(m_times), static_cast<QWidget*>(addFriend),
                             static_cast<QWidget*>(profile), static_cast<QWidget*>(mail)})
        control->setFocusPolicy(Qt::TabFocus);

    // Both the Send button and Return in the input go to OnSend.
    connect(send, &QPushButton::clicked, this, &CVuroPVView::OnSend);
    connect(m_input, &QLineEdit::returnPressed, this, &CVuroPVView::OnSend);
    connect(ignore, &QPushButton::clicked, this, &CVuroPVView::OnIgnore);
    connect(end, &QPushButton::clicked, this, &CVuroPVView::OnEnd);
    connect(m_times, &QCheckBox::clicked, this, &CVuroPVView::OnShowTimes);
    // Builds one click handler per web kind; the document is looked up at click time, so a view
    // without one ignores the click.
    auto web = [this](int kind) {
        return [this, kind] {
            if (CVuroPVDoc* dialogue = GetDocument())
                dialogue->WebAction(kind);
        };
    };
    connect(addFriend, &QPushButton::clicked, this, web(kAddToFriends));
    connect(profile, &QPushButton::clicked, this, web(kProfile));
    connect(mail, &QPushButton::clicked, this, web(kMail));

    // The conversation grows with the window; the bottom row follows the
    // bottom edge; the options column follows the right edge.
    const framework::Anchor grow{false, false, true, true};
    const framework::Anchor downStretch{false, true, true, true};
    const framework::Anchor down{false, true, false, true};
    const framework::Anchor corner{true, true, true, true};
    const framework::Anchor right{true, false, true, false};
    Layout().AddTable(Form(), {
                                  {IDC_PV_GROUP, grow},
                                  {IDC_PV_TEXT, grow},
                                  {IDC_PV_INPUT, downStretch},
                                  {IDC_PV_COLOUR, down},
                                  {IDC_PV_MODE, down},
                                  {IDC_PV_IGNORE, corner},
                                  {IDC_PV_END, corner},
                                  {IDC_PV_SEND, corner},
                                  {IDC_PV_OPTIONS_GROUP, right},
                                  {IDC_PV_TIMES, right},
                                  {IDC_PV_ADD_FRIEND, right},
                                  {IDC_PV_PROFILE, right},
                                  {IDC_PV_MAIL, right},
                              });
}

CVuroPVDoc* CVuroPVView::GetDocument() const
{
    return qobject_cast<CVuroPVDoc*>(FormView::GetDocument());
}

void CVuroPVView::OnInitialUpdate()
{
    // Runs once per view, so a later initial update does not reset the lists or the focus.
    if (m_initialised)
        return;
    m_initialised = true;
    m_colour->setCurrentIndex(0);
    // Mode index 1 is chosen at start; OnSend later sends the list's index as the mode.
    m_mode->setCurrentIndex(1);
    const QRect dialogue = Control(IDC_PV_GROUP)->geometry();
    const QRect options = Control(IDC_PV_OPTIONS_GROUP)->geometry();
    // The starting size spans both group boxes with margins. With the geometry at the numbers
    // given above, this is 4+249+2*4+74 = 335 wide and 3+3+78 = 84 high.
    StartLayout(QSize(dialogue.x() + dialogue.width() + 2 * dialogue.x() + options.width(),
                      dialogue.y() + dialogue.y() + dialogue.height()));
    m_input->setFocus(Qt::OtherFocusReason);
}

void CVuroPVView::OnActivateView(bool activate)
{
    FormView::OnActivateView(activate);
    m_text->SetActive(activate);
    // Activating the window clears the document's modified flag, which is the tab's activity mark.
    if (activate)
        if (CVuroPVDoc* dialogue = GetDocument())
            dialogue->SetModifiedFlag(false);
}

void CVuroPVView::OnUpdate(framework::FormView*, int hint, const framework::HintArg& arg)
{
    switch (hint) {
    case CVuroPVDoc::LineAdded:
        ShowLastLine(arg);
        break;
    case CVuroPVDoc::PvLinesRecoloured:
        Recolour(arg);
        break;
    case CVuroPVDoc::TimesToggled:
        ToggleStamps(arg);
        break;
    case CVuroPVDoc::LinesTrimmed:
        // The count is the number of characters the trimmed lines took, removed from the head of
        // the text.
        if (const auto* count = std::any_cast<int>(&arg))
            m_text->RemoveHead(*count);
        break;
    default:
        break;
    }
}

void CVuroPVView::ShowLastLine(const framework::HintArg& arg)
{
    ChatLineList* lines = LinesOf(arg);
    // A null or empty list shows nothing.
    if (lines && !lines->empty())
        ShowChatLine(*m_text, lines->back(), m_showTimes != 0);
}

void CVuroPVView::Recolour(const framework::HintArg& arg)
{
    // Both the argument's type and the pointer itself are checked before recolouring.
    if (const auto* lines = std::any_cast<const ChatLineRefs*>(&arg); lines && *lines)
        m_text->RecolourPseudonyms(**lines);
}

void CVuroPVView::ToggleStamps(const framework::HintArg& arg)
{
    if (ChatLineList* lines = LinesOf(arg))
        ToggleChatStamps(*m_text, *lines, m_showTimes != 0);
}

// --- User actions -------------------------------------------------------------

void CVuroPVView::OnSend()
{
    const QString text = m_input->text();
    // An empty input sends nothing.
    if (text.isEmpty())
        return;
    CVuroPVDoc* dialogue = GetDocument();
    // A message that cannot leave stays in the input line for a later try.
    if (!dialogue || !dialogue->SendPrivateMessage(m_mode->currentIndex(), m_colour->currentIndex(),
                                                   WithoutSeparators(framework::ToCp1252(text))))
        return;
    m_input->MarkSent();
    m_text->ScrollToEnd();
}

void CVuroPVView::OnIgnore()
{
    if (CVuroPVDoc* dialogue = GetDocument())
        dialogue->ToggleIgnorePeer();
}

void CVuroPVView::OnEnd()
{
    // Ending closes the document directly, which tells the routing first.
    if (CVuroPVDoc* dialogue = GetDocument())
        dialogue->OnCloseDocument();
}

void CVuroPVView::OnShowTimes()
{
    // m_showTimes must be set before ToggleTimes, since the hint handler reads it to add or remove
    // the stamps.
    m_showTimes = m_times->isChecked() ? 1 : 0;
    if (CVuroPVDoc* dialogue = GetDocument())
        dialogue->ToggleTimes();
    // Focus returns to the input line after the checkbox click.
    m_input->setFocus(Qt::OtherFocusReason);
}
