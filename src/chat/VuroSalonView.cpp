/*
 * Builds a chat room's form and keeps it in step with its document. The constructor creates each
 * control at template coordinates under its id, wires the signals to the handlers, and gives the
 * layout an anchor per id. The document reports each change through OnUpdate with a hint and a
 * typed argument. The view turns these into text, member-list entries and the F/H/A/T counts,
 * which it adjusts with each entry added or removed. User actions go back to the document's
 * methods, and OnInitialUpdate sets the defaults and starts the layout once.
 */
#include "chat/VuroSalonView.h"

#include "chat/ChatInput.h"
#include "chat/DialogueRequestBar.h"
#include "chat/ChatLineShown.h"
#include "chat/RoomRichEdit.h"
#include "chat/VuroSalonDoc.h"
#include "controls/MemberListBox.h"
#include "framework/Cp1252.h"
#include "framework/Prompts.h"
#include "res/ChatPalette.h"
#include "res/Resource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>

using namespace res;

namespace {

// The mask tested against the own flags to check "Pas de nouveau PV": flags 3 check the box, flags
// 1 clear it.
constexpr int kRefusePrivateBit = 2;

} // namespace

CVuroSalonView::CVuroSalonView(framework::Document* document)
    : FormView(document, IDD_VUROSALON_FORM),
      m_requestBar(new CDialogueRequestBar(this))
{
    // Each show or hide of the bar re-runs PlaceRequestBar, so the top margin opens or closes with
    // it.
    connect(m_requestBar, &CDialogueRequestBar::shownChanged, this, &CVuroSalonView::PlaceRequestBar);
    // Group boxes first, so that the controls they frame lie above them.
    auto* dialogueGroup = AddControl<QGroupBox>(IDC_ROOM_DIALOGUE_GROUP, 4, 3, 202, 88);
    dialogueGroup->setTitle(QStringLiteral("Dialogue"));
    auto* membersGroup = AddControl<QGroupBox>(IDC_ROOM_MEMBERS_GROUP, 210, 3, 124, 88);
    membersGroup->setTitle(QStringLiteral("Membres du salon"));

    m_text = new CRoomRichEdit(this, Form());
    // The rich edit is built by the view, so it is only placed here; registering it under
    // IDC_ROOM_TEXT lets the layout table and Control() find it by id.
    PlaceControl(m_text, IDC_ROOM_TEXT, 9, 13, 191, 41);

    // Drop-down lists take the height of their closed box; the template's
    // heights include the dropped list.
    m_colour = AddControl<QComboBox>(IDC_ROOM_COLOUR, 9, 56, 52, 13);
    FillColourList(m_colour);
    m_mode = AddControl<QComboBox>(IDC_ROOM_MODE, 66, 56, 51, 13);
    FillModeList(m_mode);
    m_refusePrivate = AddControl<QCheckBox>(IDC_ROOM_NO_PRIVATE, 123, 58, 77, 10);
    m_refusePrivate->setText(QStringLiteral("Pas de nouveau PV"));
    m_input = AddControl<CChatInputLine>(IDC_ROOM_INPUT, 9, 72, 152, 14);
    // Tab completes the members' pseudonyms in the list's order.
    m_input->SetNameProvider([this] {
        QStringList names;
        for (int i = 0; i < m_members->GetCount(); ++i)
            names << framework::FromCp1252(m_members->GetText(i));
        return names;
    });
    m_send = AddControl<QPushButton>(IDC_ROOM_SEND, 164, 72, 36, 14);
    m_send->setText(QStringLiteral("Envoyer"));
    m_send->setDefault(true);

    m_members = new CMemberListBox(Form());
    PlaceControl(m_members, IDC_ROOM_MEMBERS, 216, 13, 111, 20);
    m_counts = AddControl<QLabel>(IDC_ROOM_COUNTS, 216, 33, 112, 8);
    m_counts->setAlignment(Qt::AlignCenter);
    m_counts->setText(QStringLiteral("F:0      H:0      A:0      T:0"));
    auto* sortLabel = AddControl<QLabel>(IDC_ROOM_SORT_LABEL, 216, 43, 38, 8);
    sortLabel->setText(QStringLiteral("Trier par :"));
    m_byPseudo = AddControl<QRadioButton>(IDC_ROOM_SORT_PSEUDO, 255, 43, 40, 10);
    m_byPseudo->setText(QStringLiteral("Pseudo"));
    m_bySex = AddControl<QRadioButton>(IDC_ROOM_SORT_SEX, 297, 43, 32, 10);
    m_bySex->setText(QStringLiteral("Sexe"));
    // The view checks them itself.
    m_byPseudo->setAutoExclusive(false);
    m_bySex->setAutoExclusive(false);
    m_ignore = AddControl<QPushButton>(IDC_ROOM_IGNORE, 216, 55, 50, 14);
    m_ignore->setText(QStringLiteral("Ignorer"));
    m_dialogue = AddControl<QPushButton>(IDC_ROOM_DIALOGUE, 271, 55, 56, 14);
    m_dialogue->setText(QStringLiteral("Dialoguer"));
    m_report = AddControl<QPushButton>(IDC_ROOM_REPORT, 216, 72, 111, 14);
    m_report->setText(QStringLiteral("Problème de comportement"));

    // Tab focus only: clicking these buttons leaves the focus in the input line, where the
    // handlers below also put it back.
    for (QWidget* control : {static_cast<QWidget*>(m_send), static_cast<QWidget*>(m_ignore),
                             static_cast<QWidget*>(m_dialogue), static_cast<QWidget*>(m_report),
                             static_cast<QWidget*>(m_byPseudo), static_cast<QWidget*>(m_bySex),
                             static_cast<QWidget*>(m_refusePrivate)})
        control->setFocusPolicy(Qt::TabFocus);

    connect(m_send, &QPushButton::clicked, this, &CVuroSalonView::OnSend);
    connect(m_input, &QLineEdit::returnPressed, this, &CVuroSalonView::OnSend);
    connect(m_members, &CColorListBox::selChange, this, &CVuroSalonView::OnSelChangeMembers);
    connect(m_members, &CColorListBox::dblClk, this, &CVuroSalonView::OnDialogue);
    // The list's context menu sends the same ids as the buttons; OnCommand routes them to OnIgnore
    // and OnDialogue.
    connect(m_members, &CMemberListBox::menuCommand, this, [this](int id) { OnCommand(id); });
    connect(m_dialogue, &QPushButton::clicked, this, &CVuroSalonView::OnDialogue);
    connect(m_ignore, &QPushButton::clicked, this, &CVuroSalonView::OnIgnore);
    connect(m_report, &QPushButton::clicked, this, &CVuroSalonView::OnReport);
    connect(m_refusePrivate, &QCheckBox::clicked, this, &CVuroSalonView::OnRefusePrivate);
    connect(m_byPseudo, &QRadioButton::clicked, this, &CVuroSalonView::OnSortByPseudo);
    connect(m_bySex, &QRadioButton::clicked, this, &CVuroSalonView::OnSortBySex);

    // Without a document there is no tip; otherwise the result is whatever MemberInfo returns
    // after filling tip.
    m_members->SetTipProvider([this](const std::string& key, InfoTipText& tip) {
        const CVuroSalonDoc* room = GetDocument();
        return room && room->MemberInfo(key, tip);
    });

    // The text side grows with the window; the bottom row follows the bottom
    // edge; the member column follows the right edge, its list growing down.
    const framework::Anchor grow{false, false, true, true};
    const framework::Anchor down{false, true, false, true};
    const framework::Anchor downStretch{false, true, true, true};
    const framework::Anchor corner{true, true, true, true};
    const framework::Anchor rightGrow{true, false, true, true};
    // Every id in this table must have been added or placed above, since the layout finds each
    // control by its id.
    Layout().AddTable(Form(), {
                                  {IDC_ROOM_DIALOGUE_GROUP, grow},
                                  {IDC_ROOM_TEXT, grow},
                                  {IDC_ROOM_COLOUR, down},
                                  {IDC_ROOM_MODE, down},
                                  {IDC_ROOM_NO_PRIVATE, down},
                                  {IDC_ROOM_INPUT, downStretch},
                                  {IDC_ROOM_SEND, corner},
                                  {IDC_ROOM_MEMBERS_GROUP, rightGrow},
                                  {IDC_ROOM_MEMBERS, rightGrow},
                                  {IDC_ROOM_COUNTS, corner},
                                  {IDC_ROOM_SORT_LABEL, corner},
                                  {IDC_ROOM_SORT_PSEUDO, corner},
                                  {IDC_ROOM_SORT_SEX, corner},
                                  {IDC_ROOM_IGNORE, corner},
                                  {IDC_ROOM_DIALOGUE, corner},
                                  {IDC_ROOM_REPORT, corner},
                              });
}

CVuroSalonDoc* CVuroSalonView::GetDocument() const
{
    // Null when there is no document or it is not a CVuroSalonDoc; every caller in this view
    // checks for null.
    return qobject_cast<CVuroSalonDoc*>(FormView::GetDocument());
}

void CVuroSalonView::OnInitialUpdate()
{
    // A second call would reset the user's colour and mode and restart the layout, so only the
    // first call counts.
    if (m_initialised)
        return;
    m_initialised = true;
    m_colour->setCurrentIndex(0);
    // The first colour and the second speaking mode are the defaults.
    m_mode->setCurrentIndex(1);
    // This checks the Sexe button, sets the list's sort, asks the document to resort and moves
    // focus to the input.
    OnSortBySex();
    // The minimum size: the text side with its margins beside the member column.
    const QRect dialogue = Control(IDC_ROOM_DIALOGUE_GROUP)->geometry();
    const QRect members = Control(IDC_ROOM_MEMBERS_GROUP)->geometry();
    // In template units this is 4 + 202 + 2 × 4 + 124 = 338 wide, reaching 4 past the member
    // group's right edge (210 + 124), and 3 + 3 + 88 = 94 high.
    const QSize minimum(dialogue.x() + dialogue.width() + 2 * dialogue.x() + members.width(),
                        dialogue.y() + dialogue.y() + dialogue.height());
    StartLayout(minimum);
}

void CVuroSalonView::resizeEvent(QResizeEvent* event)
{
    FormView::resizeEvent(event);
    // The bar spans the view's full width, so it must be re-placed after each resize.
    PlaceRequestBar();
}

void CVuroSalonView::PlaceRequestBar()
{
    // The bar sits in the view's top margin: the form below keeps its own
    // layout and scrolls rather than squeeze when the window is small.
    const int height = m_requestBar->isHidden() ? 0 : m_requestBar->sizeHint().height();
    setViewportMargins(0, height, 0, 0);
    if (height > 0) {
        const QRect view = viewport()->geometry();
        // The viewport now starts height pixels down, so view.top() - height puts the bar in the
        // freed strip; raise() keeps it above the scroll area's other children.
        m_requestBar->setGeometry(0, view.top() - height, width(), height);
        m_requestBar->raise();
    }
}

void CVuroSalonView::OnActivateView(bool activate)
{
    FormView::OnActivateView(activate);
    m_text->SetActive(activate);
    // Only activation clears the document's modified flag; deactivation leaves it as it is.
    if (activate)
        if (CVuroSalonDoc* room = GetDocument())
            room->SetModifiedFlag(false);
}

void CVuroSalonView::OnUpdate(framework::FormView*, int hint, const framework::HintArg& arg)
{
    CVuroSalonDoc* room = GetDocument();
    if (!room)
        return;
    // Each hint carries its own type in arg. A pointer any_cast gives null on a type mismatch, and
    // the inner pointer is checked too, so a wrong or empty argument does nothing.
    switch (hint) {
    case CVuroSalonDoc::LineAdded:
        ShowLastLine(arg);
        break;
    case CVuroSalonDoc::MembersReset:
        ResetMembers();
        break;
    case CVuroSalonDoc::MemberChanged:
        // Remove then add: the old entry's sex is subtracted and the new one added, so a change
        // from sex 0 to 1 moves one from F to H, and the entry is re-sorted.
        if (const auto* member = std::any_cast<const ChatUser*>(&arg); member && *member) {
            RemoveMember(**member);
            AddMember(**member);
        }
        break;
    case CVuroSalonDoc::MemberRemoved:
        if (const auto* member = std::any_cast<const ChatUser*>(&arg); member && *member)
            RemoveMember(**member);
        break;
    case CVuroSalonDoc::OwnFlagsChanged:
        m_refusePrivate->setChecked(room->Params().own.flags & kRefusePrivateBit);
        break;
    case CVuroSalonDoc::TextCleared:
        m_text->Clear();
        break;
    case CVuroSalonDoc::LinesRecoloured:
        if (const auto* lines = std::any_cast<const ChatLineRefs*>(&arg); lines && *lines)
            m_text->RecolourPseudonyms(**lines);
        break;
    case CVuroSalonDoc::AddressUser:
        if (const auto* pseudo = std::any_cast<const std::string*>(&arg); pseudo && *pseudo)
            Address(**pseudo);
        break;
    case CVuroSalonDoc::LinesTrimmed:
        // Unlike the other hints, the trimmed count comes as an int by value.
        if (const auto* count = std::any_cast<int>(&arg))
            m_text->RemoveHead(*count);
        break;
    case CVuroSalonDoc::LastLineReplaced:
        // The replaced line is the document's last one, and was holds its previous text; with no
        // lines there is nothing to redraw.
        if (const auto* was = std::any_cast<const std::string*>(&arg); was && *was && !room->Lines().empty())
            ReplaceChatLineText(*m_text, room->Lines().back(), **was, room->TimeStamps());
        break;
    case CVuroSalonDoc::TimesToggled:
        if (const auto* lines = std::any_cast<ChatLineList*>(&arg); lines && *lines)
            ToggleChatStamps(*m_text, **lines, room->TimeStamps());
        break;
    default:
        break;
    }
}

void CVuroSalonView::ShowLastLine(const framework::HintArg& arg)
{
    // Only the last line of the list is drawn, so each added line needs its own LineAdded hint.
    const auto* lines = std::any_cast<ChatLineList*>(&arg);
    if (lines && *lines && !(*lines)->empty())
        if (const CVuroSalonDoc* room = GetDocument())
            ShowChatLine(*m_text, (*lines)->back(), room->TimeStamps());
}

void CVuroSalonView::WriteCounts()
{
    // T is the sum of the three, so women 2, men 3 and others 1 show "F:2      H:3      A:1
    // T:6".
    m_counts->setText(QStringLiteral("F:%1      H:%2      A:%3      T:%4")
                          .arg(m_women)
                          .arg(m_men)
                          .arg(m_others)
                          .arg(m_women + m_men + m_others));
}

void CVuroSalonView::ResetMembers()
{
    m_women = m_men = m_others = 0;
    // The tip is hidden because the entries it describes are about to be replaced.
    m_members->HideTip();
    // The whole list in one go: a room of thousands fills in one sort.
    std::vector<std::unique_ptr<ColorEntry>> entries;
    if (const CVuroSalonDoc* room = GetDocument()) {
        entries.reserve(room->Members().size());
        for (const ChatUser& member : room->Members()) {
            Count(member.sex, 1);
            entries.push_back(MemberEntry(member));
        }
    }
    // Without a document the vector is empty, so the list is cleared.
    m_members->SetEntries(std::move(entries));
    // An emptied list shows zero counts rather than those of the old room.
    WriteCounts();
}

std::unique_ptr<ColorEntry> CVuroSalonView::MemberEntry(const ChatUser& member) const
{
    const CVuroSalonDoc* room = GetDocument();
    auto entry = std::make_unique<ColorEntry>();
    entry->text = member.pseudo;
    entry->key = member.key;
    entry->sortValue = member.sex;
    // One colour run covers the whole pseudonym, measured in bytes of its stored text; without a
    // document category 5 is used.
    entry->runs.push_back(
        {0, member.pseudo.size(), CChatPalette::ChatColor(room ? room->CategoryOf(member.key) : 5)});
    return entry;
}

void CVuroSalonView::Count(int sex, int step)
{
    // Sex 0 counts as F and 1 as H; any other value, such as 2 or -1, counts as A.
    switch (sex) {
    case 0:
        m_women += step;
        break;
    case 1:
        m_men += step;
        break;
    default:
        m_others += step;
        break;
    }
}

void CVuroSalonView::AddMember(const ChatUser& member)
{
    Count(member.sex, 1);
    WriteCounts();
    // The list takes ownership of the entry and places it by the current sort mode.
    m_members->AddEntry(MemberEntry(member));
}

void CVuroSalonView::RemoveMember(const ChatUser& member)
{
    const int index = m_members->FindKey(member.key);
    // A member not in the list changes nothing, so removing an unknown or already-removed member
    // leaves the counts alone.
    if (index < 0)
        return;
    // The entry's own sex: the record may bring a changed one.
    Count(m_members->GetEntry(index)->sortValue, -1);
    WriteCounts();
    m_members->DeleteString(index);
}

void CVuroSalonView::Address(const std::string& pseudo)
{
    std::string input = framework::ToCp1252(m_input->text());
    // Only the text after the first "> " is kept, so "bob> salut" addressed to ana becomes "ana>
    // salut", and plain "salut" becomes "ana> salut" too.
    const std::size_t mark = input.find("> ");
    const std::string rest = mark == std::string::npos ? input : input.substr(mark + 2);
    m_input->setText(framework::FromCp1252(pseudo + "> " + rest));
    m_input->setFocus(Qt::OtherFocusReason);
    // The cursor goes to the end without selecting, ready for typing after the pseudonym.
    m_input->end(false);
}

bool CVuroSalonView::SelectedKey(std::string& key) const
{
    const int selected = m_members->GetCurSel();
    // A negative index means no selection: the user is told, and key is left untouched.
    if (selected < 0) {
        framework::prompts().MessageBox(QStringLiteral("Vous devez selectionner un pseudo !"));
        return false;
    }
    key = m_members->GetKey(selected);
    return true;
}

// --- User actions ---------------------------------------------------------------

void CVuroSalonView::OnSend()
{
    const QString text = m_input->text();
    // An empty line is ignored without any message.
    if (text.isEmpty())
        return;
    CVuroSalonDoc* room = GetDocument();
    // A message that cannot leave stays in the input line for a later try.
    if (!room || !room->SendRoomMessage(m_mode->currentIndex(), m_colour->currentIndex(),
                                        WithoutSeparators(framework::ToCp1252(text))))
        return;
    // Only a successful send marks the line as sent and scrolls to the newest text.
    m_input->MarkSent();
    m_text->ScrollToEnd();
}

void CVuroSalonView::OnSelChangeMembers()
{
    const int selected = m_members->GetCurSel();
    if (selected < 0) {
        framework::prompts().MessageBox(QStringLiteral("Vous devez selectionner un pseudo !"));
        return;
    }
    // Selecting a member puts their pseudonym at the head of the input line.
    Address(m_members->GetText(selected));
}

void CVuroSalonView::OnDialogue()
{
    // Double-clicks and the menu reach this handler whatever the button's state, so the disabled
    // button is checked here.
    if (!m_dialogue->isEnabled())
        return;
    std::string key;
    // An empty key is dropped silently; the message appears only when nothing is selected.
    if (SelectedKey(key) && !key.empty())
        if (CVuroSalonDoc* room = GetDocument())
            room->OpenMemberDialogue(key);
}

void CVuroSalonView::OnIgnore()
{
    std::string key;
    if (SelectedKey(key) && !key.empty())
        if (CVuroSalonDoc* room = GetDocument())
            room->ToggleIgnoreMember(key);
}

void CVuroSalonView::OnReport()
{
    // Reporting needs no selected member; the document handles the rest.
    if (CVuroSalonDoc* room = GetDocument())
        room->ReportBehaviour();
}

void CVuroSalonView::OnRefusePrivate()
{
    if (CVuroSalonDoc* room = GetDocument())
        room->SetRefusePrivate(m_refusePrivate->isChecked());
    // Focus returns to the input so that typing can go on.
    m_input->setFocus(Qt::OtherFocusReason);
}

void CVuroSalonView::OnSortByPseudo()
{
    // Auto-exclusion is off, so both buttons are set by hand before the list's sort mode changes.
    m_byPseudo->setChecked(true);
    m_bySex->setChecked(false);
    m_members->SetSortMode(CMemberListBox::ByPseudo);
    if (CVuroSalonDoc* room = GetDocument())
        room->ResortMembers();
    m_input->setFocus(Qt::OtherFocusReason);
}

void CVuroSalonView::OnSortBySex()
{
    m_bySex->setChecked(true);
    m_byPseudo->setChecked(false);
    m_members->SetSortMode(CMemberListBox::BySex);
    if (CVuroSalonDoc* room = GetDocument())
        room->ResortMembers();
    m_input->setFocus(Qt::OtherFocusReason);
}

bool CVuroSalonView::OnUpdateCommand(int id, framework::CmdUI& ui)
{
    switch (id) {
    case IDC_ROOM_IGNORE:
        // Claimed as handled while leaving the ignore command's state as it is.
        return true;
    case IDC_ROOM_DIALOGUE:
        // The dialogue command is enabled only when its button is.
        ui.Enable(m_dialogue->isEnabled());
        return true;
    default:
        return FormView::OnUpdateCommand(id, ui);
    }
}

bool CVuroSalonView::OnCommand(int id)
{
    switch (id) {
    // These ids come from the member list's menu and go to the same handlers as the buttons; other
    // ids go to the base class.
    case IDC_ROOM_IGNORE:
        OnIgnore();
        return true;
    case IDC_ROOM_DIALOGUE:
        OnDialogue();
        return true;
    default:
        return FormView::OnCommand(id);
    }
}
