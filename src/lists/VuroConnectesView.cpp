/*
 * Builds the connected-users form: search criteria on the right, and the result list with its
 * status line and action buttons on the left. OnSearch checks and cleans the typed text, maps the
 * combo positions to server values and asks the CVuroConnectesDoc to search. The result comes back
 * as the ResultReceived hint, and OnUpdate rebuilds the whole list and the count in the status
 * line. Dialogue and join act on the selected entry's key, from the buttons, a double click or the
 * list's popup menu.
 */
#include "lists/VuroConnectesView.h"

#include "framework/Cp1252.h"
#include "framework/Prompts.h"
#include "lists/VuroConnectesDoc.h"
#include "res/Resource.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace res;

namespace {

// The order of these arrays gives each position its meaning: OnSearch sends kind 1 only for the
// second kind, and AgeValue and SexValue read the age and sex combos by index, so reordering or
// inserting items changes what is sent.
const char* const kKinds[] = {"Pseudo débutant par", "Ville débutant par"};
const char* const kAges[] = {"Indifférent", "5 - 10 ans",  "10 - 15 ans", "15 - 20 ans",   "20 - 25 ans",
                             "25 - 30 ans", "30 - 35 ans", "35 - 40 ans", "40 - 45 ans",   "45 - 50 ans",
                             "50 - 55 ans", "55 - 60 ans", "60 - 65 ans", "65 - 70 ans",   "70 et plus...",
                             "Autres..."};
const char* const kSexes[] = {"Indifférent", "Femme", "Homme", "Je ne sais pas"};

template <std::size_t N>
void Fill(QComboBox* box, const char* const (&items)[N])
{
    // One combo item per array element, in order, converted from UTF-8 literals.
    for (const char* item : items)
        box->addItem(QString::fromUtf8(item));
}

} // namespace

CConnectesListBox::CConnectesListBox(QWidget* parent)
    : CPeopleListBox({{IDC_CONNECTES_DIALOGUE, QStringLiteral("Dialoguer en PV"), true, true},
                      {IDC_CONNECTES_JOIN, QStringLiteral("Rejoindre"), true, false}},
                     parent)
{
}

int CConnectesListBox::Compare(const ColorEntry& a, const ColorEntry& b) const
{
    return CompareConnected(a, b);
}

CVuroConnectesView::CVuroConnectesView(framework::Document* document)
    : FormView(document, IDD_VUROCONNECTES_FORM)
{
    AddControl<QGroupBox>(IDC_CONNECTES_GROUP, 4, 3, 180, 150)->setTitle(QStringLiteral("Listes des connectés"));
    AddControl<QGroupBox>(IDC_CONNECTES_SEARCH_GROUP, 188, 3, 124, 150)->setTitle(QStringLiteral("Recherche"));

    m_list = new CConnectesListBox(Form());
    PlaceControl(m_list, IDC_CONNECTES_LIST, 10, 14, 168, 104);
    m_status = AddControl<QLabel>(IDC_CONNECTES_STATUS, 10, 122, 168, 8);
    // Shown until a search starts; then the progress text, then the count of the last result.
    m_status->setText(QStringLiteral("Aucune recherche"));
    auto* dialogue = AddControl<QPushButton>(IDC_CONNECTES_DIALOGUE, 10, 134, 80, 14);
    dialogue->setText(QStringLiteral("Dialoguer en privé"));
    auto* join = AddControl<QPushButton>(IDC_CONNECTES_JOIN, 94, 134, 50, 14);
    join->setText(QStringLiteral("Rejoindre"));

    AddControl<QLabel>(IDC_CONNECTES_PARAMS_LABEL, 194, 15, 112, 8)
        ->setText(QStringLiteral("Paramètres de recherche :"));
    m_kind = AddControl<QComboBox>(IDC_CONNECTES_KIND, 194, 26, 112, 13);
    Fill(m_kind, kKinds);
    m_text = AddControl<QLineEdit>(IDC_CONNECTES_TEXT, 194, 43, 112, 13);
    AddControl<QLabel>(IDC_CONNECTES_MIN_LABEL, 194, 58, 112, 8)->setText(QStringLiteral("2 lettres min"));
    AddControl<QLabel>(IDC_CONNECTES_AGE_LABEL, 194, 72, 40, 8)->setText(QStringLiteral("Ages :"));
    m_age = AddControl<QComboBox>(IDC_CONNECTES_AGE, 194, 82, 112, 13);
    Fill(m_age, kAges);
    AddControl<QLabel>(IDC_CONNECTES_SEX_LABEL, 194, 99, 40, 8)->setText(QStringLiteral("Sexe :"));
    m_sex = AddControl<QComboBox>(IDC_CONNECTES_SEX, 194, 109, 112, 13);
    Fill(m_sex, kSexes);
    auto* search = AddControl<QPushButton>(IDC_CONNECTES_SEARCH, 256, 132, 50, 14);
    search->setText(QStringLiteral("Chercher"));
    search->setDefault(true);

    connect(search, &QPushButton::clicked, this, &CVuroConnectesView::OnSearch);
    connect(m_text, &QLineEdit::returnPressed, this, &CVuroConnectesView::OnSearch);
    connect(dialogue, &QPushButton::clicked, this, &CVuroConnectesView::OnDialogue);
    connect(join, &QPushButton::clicked, this, &CVuroConnectesView::OnJoin);
    connect(m_list, &CColorListBox::dblClk, this, &CVuroConnectesView::OnDialogue);
    // Popup menu ids reach OnCommand, which maps them to the same actions as the buttons.
    connect(m_list, &CPeopleListBox::menuCommand, this, [this](int id) { OnCommand(id); });
    m_list->SetTipProvider([this](const std::string& key, InfoTipText& tip) {
        const CVuroConnectesDoc* users = GetDocument();
        return users && users->GetUserTip(key, tip);
    });

    const framework::Anchor grow{false, false, true, true};
    const framework::Anchor bottomStretch{false, true, true, true};
    const framework::Anchor down{false, true, false, true};
    const framework::Anchor right{true, false, true, false};
    Layout().AddTable(Form(), {
                                  {IDC_CONNECTES_GROUP, grow},
                                  {IDC_CONNECTES_LIST, grow},
                                  {IDC_CONNECTES_STATUS, bottomStretch},
                                  {IDC_CONNECTES_DIALOGUE, down},
                                  {IDC_CONNECTES_JOIN, down},
                                  {IDC_CONNECTES_SEARCH_GROUP, right},
                                  {IDC_CONNECTES_PARAMS_LABEL, right},
                                  {IDC_CONNECTES_KIND, right},
                                  {IDC_CONNECTES_TEXT, right},
                                  {IDC_CONNECTES_MIN_LABEL, right},
                                  {IDC_CONNECTES_AGE_LABEL, right},
                                  {IDC_CONNECTES_AGE, right},
                                  {IDC_CONNECTES_SEX_LABEL, right},
                                  {IDC_CONNECTES_SEX, right},
                                  {IDC_CONNECTES_SEARCH, right},
                              });
}

CVuroConnectesDoc* CVuroConnectesView::GetDocument() const
{
    return qobject_cast<CVuroConnectesDoc*>(FormView::GetDocument());
}

void CVuroConnectesView::OnInitialUpdate()
{
    if (m_initialised)
        return;
    m_initialised = true;
    // All three combos start on their first item: search by pseudonym, and -2 for both age and
    // sex.
    m_kind->setCurrentIndex(0);
    m_age->setCurrentIndex(0);
    m_sex->setCurrentIndex(0);
    const QRect list = Control(IDC_CONNECTES_GROUP)->geometry();
    const QRect search = Control(IDC_CONNECTES_SEARCH_GROUP)->geometry();
    // Width is the list group's left margin, the group, that margin twice more and the search
    // group; height adds the top margin below the group. With x 4, width 180 and a search group
    // 124 wide: 4+180+8+124 = 316; with y 3 and height 150: 3+150+3 = 156.
    StartLayout(QSize(list.x() + list.width() + 2 * list.x() + search.width(),
                      list.y() + list.height() + list.y()));
}

void CVuroConnectesView::OnActivateView(bool activate)
{
    FormView::OnActivateView(activate);
    // Showing the window clears the modified flag that OnSearchResult sets on each new result.
    if (activate)
        if (CVuroConnectesDoc* users = GetDocument())
            users->SetModifiedFlag(false);
}

void CVuroConnectesView::OnUpdate(framework::FormView*, int hint, const framework::HintArg& arg)
{
    if (hint != CVuroConnectesDoc::ResultReceived)
        return;
    // any_cast to a pointer type gives null when the hint carries something else, and the vector
    // pointer may itself be null; either stops the update before the list is touched.
    const auto* usersArg = std::any_cast<const std::vector<ChatUser>*>(&arg);
    if (!usersArg || !*usersArg)
        return;
    m_list->HideTip();
    // The whole result in one go: thousands of people fill in one sort.
    std::vector<std::unique_ptr<ColorEntry>> entries;
    entries.reserve((*usersArg)->size());
    for (const ChatUser& user : **usersArg)
        entries.push_back(ConnectedEntry(user));
    m_list->SetEntries(std::move(entries));
    // The count is of the stored users, the kept part when the result was cut; the suffix then
    // marks the cut.
    QString status = QStringLiteral("%1 personnes trouvées").arg((*usersArg)->size());
    if (const CVuroConnectesDoc* users = GetDocument(); users && users->ResultCut())
        status += CutListSuffix();
    m_status->setText(status);
}

bool CVuroConnectesView::SelectedKey(std::string& key) const
{
    const int selected = m_list->GetCurSel();
    if (selected < 0) {
        framework::prompts().MessageBox(QStringLiteral("Vous devez sélectionner une personne !"));
        return false;
    }
    key = m_list->GetKey(selected);
    return true;
}

void CVuroConnectesView::OnSearch()
{
    std::string text = framework::ToCp1252(m_text->text());
    // The two-character minimum counts CP1252 bytes, one per character, and is tested before
    // separators are replaced, so two tabs pass as two spaces.
    if (text.size() < 2) {
        framework::prompts().MessageBox(
            QStringLiteral("Vous devez entrer au moins 2 caractères pour effectuer une recherche"));
        return;
    }
    // The wire's separators never reach the search; ":" separates its criteria.
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    // The progress text stays until a ResultReceived update overwrites it.
    m_status->setText(QStringLiteral("Recherche en cours..."));
    // Any kind position other than 1 searches by pseudonym (0).
    if (CVuroConnectesDoc* users = GetDocument())
        users->Search(m_kind->currentIndex() == 1 ? 1 : 0, text, AgeValue(m_age->currentIndex()),
                      SexValue(m_sex->currentIndex()));
}

void CVuroConnectesView::OnDialogue()
{
    std::string key;
    if (SelectedKey(key) && !key.empty())
        if (CVuroConnectesDoc* users = GetDocument())
            users->OpenPrivateDialogue(key);
}

void CVuroConnectesView::OnJoin()
{
    std::string key;
    // The document ignores a user whose room has no name, so joining such an entry does nothing.
    if (SelectedKey(key) && !key.empty())
        if (CVuroConnectesDoc* users = GetDocument())
            users->JoinUserRoom(key);
}

bool CVuroConnectesView::OnUpdateCommand(int id, framework::CmdUI& ui)
{
    // Both actions stay enabled with no selection; SelectedKey reports that case when one runs.
    if (id == IDC_CONNECTES_DIALOGUE || id == IDC_CONNECTES_JOIN) {
        ui.Enable(true);
        return true;
    }
    return FormView::OnUpdateCommand(id, ui);
}

bool CVuroConnectesView::OnCommand(int id)
{
    switch (id) {
    case IDC_CONNECTES_DIALOGUE:
        OnDialogue();
        return true;
    case IDC_CONNECTES_JOIN:
        OnJoin();
        return true;
    default:
        return FormView::OnCommand(id);
    }
}
