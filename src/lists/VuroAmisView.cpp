/*
 * Builds the friends form and ties it to its CVuroAmisDoc. The friend list, the own state label
 * and the busy box are refilled only from the document's update hints. The buttons, the list's
 * double click and its popup menu call the document's actions: broadcast, busy, private dialogue
 * and web pages. Calls to the document are skipped when the attached document is not a
 * CVuroAmisDoc. List actions need a selection, which SelectedKey checks and reports.
 */
#include "lists/VuroAmisView.h"

#include "framework/Cp1252.h"
#include "framework/Prompts.h"
#include "lists/VuroAmisDoc.h"
#include "res/Resource.h"
#include "spell/SpellHighlighter.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace res;

namespace {

// Web page kinds of the buttons.
constexpr int kFriendsPage = 0;
constexpr int kMailbox = 2;
constexpr int kMailTo = 3;
constexpr int kProfile = 4;
constexpr int kAliases = 5;

} // namespace

CVuroAmisView::CVuroAmisView(framework::Document* document)
    : FormView(document, IDD_VUROAMIS_FORM)
{
    AddControl<QGroupBox>(IDC_AMIS_GROUP, 4, 3, 196, 150)->setTitle(QStringLiteral("Liste de mes Ami(e)s"));
    AddControl<QGroupBox>(IDC_AMIS_OPTIONS_GROUP, 204, 3, 90, 92)->setTitle(QStringLiteral("Options"));

    // The two menu entries carry the same ids as the Dialoguer and Mail buttons, so a choice in
    // the list's popup menu reaches OnCommand and runs the same action as the button.
    m_list = new CPeopleListBox({{IDC_AMIS_DIALOGUE, QStringLiteral("Dialoguer en PV"), true, true},
                                 {IDC_AMIS_MAIL, QStringLiteral("Envoyer un Mail"), true, false}},
                                Form());
    PlaceControl(m_list, IDC_AMIS_LIST, 10, 13, 184, 82);
    AddControl<QLabel>(IDC_AMIS_OWN_LABEL, 10, 100, 36, 8)->setText(QStringLiteral("Mon état :"));
    m_ownState = AddControl<QLabel>(IDC_AMIS_OWN_STATE, 48, 100, 104, 8);
    // The state text comes from the server (and from the friends): shown as
    // written, never read as markup.
    m_ownState->setTextFormat(Qt::PlainText);
    m_busy = AddControl<QCheckBox>(IDC_AMIS_BUSY, 156, 99, 40, 10);
    m_busy->setText(QStringLiteral("Occupé"));
    AddControl<QLabel>(IDC_AMIS_STATE_LABEL, 10, 115, 24, 8)->setText(QStringLiteral("Etat :"));
    m_state = AddControl<QLineEdit>(IDC_AMIS_STATE_EDIT, 36, 113, 118, 13);
    new CSpellHighlighter(m_state);
    auto* broadcast = AddControl<QPushButton>(IDC_AMIS_BROADCAST, 158, 112, 36, 14);
    broadcast->setText(QStringLiteral("Diffuser"));
    broadcast->setDefault(true);
    auto* dialogue = AddControl<QPushButton>(IDC_AMIS_DIALOGUE, 10, 133, 80, 14);
    dialogue->setText(QStringLiteral("Dialoguer en privé"));
    auto* mail = AddControl<QPushButton>(IDC_AMIS_MAIL, 94, 133, 40, 14);
    mail->setText(QStringLiteral("Mail"));

    auto* mailbox = AddControl<QPushButton>(IDC_AMIS_MAILBOX, 210, 14, 78, 14);
    mailbox->setText(QStringLiteral("Ma boite aux lettres"));
    auto* friendsPage = AddControl<QPushButton>(IDC_AMIS_FRIENDS_PAGE, 210, 33, 78, 14);
    friendsPage->setText(QStringLiteral("Liste de mes amis"));
    auto* profile = AddControl<QPushButton>(IDC_AMIS_PROFILE, 210, 52, 78, 14);
    profile->setText(QStringLiteral("Mon profil"));
    auto* aliases = AddControl<QPushButton>(IDC_AMIS_ALIASES, 210, 71, 78, 14);
    aliases->setText(QStringLiteral("Gérer mes Alias"));

    connect(broadcast, &QPushButton::clicked, this, &CVuroAmisView::OnBroadcast);
    connect(m_state, &QLineEdit::returnPressed, this, &CVuroAmisView::OnBroadcast);
    connect(m_busy, &QCheckBox::clicked, this, &CVuroAmisView::OnBusy);
    connect(dialogue, &QPushButton::clicked, this, &CVuroAmisView::OnDialogue);
    connect(mail, &QPushButton::clicked, this, &CVuroAmisView::OnMail);
    connect(m_list, &CColorListBox::dblClk, this, &CVuroAmisView::OnDialogue);
    connect(m_list, &CPeopleListBox::menuCommand, this, [this](int id) { OnCommand(id); });
    // A factory of slots: each call captures one page kind by value, so the four buttons share one
    // body and differ only in the kind given to OpenWebPage, always with an empty key.
    auto page = [this](int kind) {
        return [this, kind] {
            if (CVuroAmisDoc* friends = GetDocument())
                friends->OpenWebPage(kind, {});
        };
    };
    connect(mailbox, &QPushButton::clicked, this, page(kMailbox));
    connect(friendsPage, &QPushButton::clicked, this, page(kFriendsPage));
    connect(profile, &QPushButton::clicked, this, page(kProfile));
    connect(aliases, &QPushButton::clicked, this, page(kAliases));

    // The tip for a hovered entry comes from the document by the entry's key; without a document
    // or a known key the provider returns false.
    m_list->SetTipProvider([this](const std::string& key, InfoTipText& tip) {
        const CVuroAmisDoc* friends = GetDocument();
        return friends && friends->GetUserTip(key, tip);
    });

    const framework::Anchor grow{false, false, true, true};
    const framework::Anchor down{false, true, false, true};
    const framework::Anchor corner{true, true, true, true};
    const framework::Anchor right{true, false, true, false};
    Layout().AddTable(Form(), {
                                  {IDC_AMIS_GROUP, grow},
                                  {IDC_AMIS_LIST, grow},
                                  {IDC_AMIS_OWN_LABEL, down},
                                  {IDC_AMIS_OWN_STATE, down},
                                  {IDC_AMIS_STATE_LABEL, down},
                                  {IDC_AMIS_STATE_EDIT, down},
                                  {IDC_AMIS_BROADCAST, down},
                                  {IDC_AMIS_DIALOGUE, down},
                                  {IDC_AMIS_MAIL, down},
                                  {IDC_AMIS_BUSY, corner},
                                  {IDC_AMIS_OPTIONS_GROUP, right},
                                  {IDC_AMIS_MAILBOX, right},
                                  {IDC_AMIS_FRIENDS_PAGE, right},
                                  {IDC_AMIS_PROFILE, right},
                                  {IDC_AMIS_ALIASES, right},
                              });
}

CVuroAmisDoc* CVuroAmisView::GetDocument() const
{
    // qobject_cast gives null when the attached document is of another class, which is why every
    // caller tests the result.
    return qobject_cast<CVuroAmisDoc*>(FormView::GetDocument());
}

void CVuroAmisView::OnInitialUpdate()
{
    // Only the first initial update starts the layout; later calls return at once.
    if (m_initialised)
        return;
    m_initialised = true;
    const QRect list = Control(IDC_AMIS_GROUP)->geometry();
    const QRect options = Control(IDC_AMIS_OPTIONS_GROUP)->geometry();
    // Width is the list group's left margin, the group, that margin twice more and the options
    // box; height repeats the top margin below the group. With x 4, width 196 and an options box
    // 90 wide: 4+196+8+90 = 298; with y 3 and height 150: 3+150+3 = 156.
    StartLayout(QSize(list.x() + list.width() + 2 * list.x() + options.width(),
                      list.y() + list.height() + list.y()));
}

void CVuroAmisView::OnActivateView(bool activate)
{
    FormView::OnActivateView(activate);
    if (activate)
        if (CVuroAmisDoc* friends = GetDocument())
            friends->SetModifiedFlag(false);
}

void CVuroAmisView::OnUpdate(framework::FormView*, int hint, const framework::HintArg& arg)
{
    switch (hint) {
    case CVuroAmisDoc::FriendsChanged: {
        // any_cast to a pointer type gives null when the hint carries something else, and the
        // vector pointer may itself be null; both are tested before the list is cleared.
        const auto* users = std::any_cast<const std::vector<ChatUser>*>(&arg);
        if (!users || !*users)
            return;
        m_list->HideTip();
        m_list->ResetContent();
        // AddEntry returns a negative index when an entry cannot be added; the loop stops there
        // and the friends after it are not listed.
        for (const ChatUser& user : **users)
            if (m_list->AddEntry(FriendEntry(user)) < 0)
                break;
        break;
    }
    case CVuroAmisDoc::OwnStateText:
        // The own state arrives as a CP1252 string and is converted; a missing argument leaves the
        // label's text as it was.
        if (const auto* text = std::any_cast<const std::string*>(&arg); text && *text)
            m_ownState->setText(framework::FromCp1252(**text));
        break;
    case CVuroAmisDoc::OwnFlagsChanged:
        // The box is set from the document's current flags rather than from the hint's argument,
        // and only kBusyBit counts.
        if (const CVuroAmisDoc* friends = GetDocument())
            m_busy->setChecked((friends->OwnFlags() & CVuroAmisDoc::kBusyBit) != 0);
        break;
    default:
        break;
    }
}

bool CVuroAmisView::SelectedKey(std::string& key) const
{
    const int selected = m_list->GetCurSel();
    // A negative current selection means none: the user is told, and the caller gets false with
    // key untouched.
    if (selected < 0) {
        framework::prompts().MessageBox(QStringLiteral("Vous devez selectionner un(e) ami(e) !"));
        return false;
    }
    key = m_list->GetKey(selected);
    return true;
}

void CVuroAmisView::OnBroadcast()
{
    std::string text = framework::ToCp1252(m_state->text());
    // Emptiness is tested before separators are replaced, so a state of only tabs passes and is
    // sent as spaces.
    if (text.empty()) {
        framework::prompts().MessageBox(QStringLiteral("Vous devez entrer un état !"));
        return;
    }
    // The wire's separators never reach the state text.
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    if (CVuroAmisDoc* friends = GetDocument())
        friends->Broadcast(text);
    m_state->clear();
}

void CVuroAmisView::OnBusy()
{
    // The clicked state is read before the box is reset, and that value is what SetBusy receives.
    const bool on = m_busy->isChecked();
    // The box follows the flags the server reports, not the click.
    if (const CVuroAmisDoc* friends = GetDocument())
        m_busy->setChecked((friends->OwnFlags() & CVuroAmisDoc::kBusyBit) != 0);
    if (CVuroAmisDoc* friends = GetDocument())
        friends->SetBusy(on);
}

void CVuroAmisView::OnDialogue()
{
    std::string key;
    // An entry with an empty key gets no dialogue and no message.
    if (SelectedKey(key) && !key.empty())
        if (CVuroAmisDoc* friends = GetDocument())
            friends->OpenPrivateDialogue(key);
}

void CVuroAmisView::OnMail()
{
    std::string key;
    // Unlike the page buttons, mail passes the selected friend's key along with kMailTo.
    if (SelectedKey(key))
        if (CVuroAmisDoc* friends = GetDocument())
            friends->OpenWebPage(kMailTo, key);
}

bool CVuroAmisView::OnUpdateCommand(int id, framework::CmdUI& ui)
{
    // Both list actions stay enabled without a selection; SelectedKey reports that case when one
    // runs.
    if (id == IDC_AMIS_DIALOGUE || id == IDC_AMIS_MAIL) {
        ui.Enable(true);
        return true;
    }
    return FormView::OnUpdateCommand(id, ui);
}

bool CVuroAmisView::OnCommand(int id)
{
    switch (id) {
    case IDC_AMIS_DIALOGUE:
        OnDialogue();
        return true;
    case IDC_AMIS_MAIL:
        OnMail();
        return true;
    default:
        return FormView::OnCommand(id);
    }
}
