/*
 * A room directory form. It lays out its controls, asks the document for the permanent or public
 * room list and fills the coloured list when the document posts RoomsReceived with a pointer to
 * the rooms. The join button, a right press on an entry, the create button and the private-join
 * button first pop a target menu through ChooseTarget; a double click skips that menu and passes
 * -1. Listed rooms are joined by the entry's key through JoinListedRoom. Typed names become a
 * RoomInfo passed to JoinRoom.
 */
#include "lists/VuroSalonsView.h"

#include "framework/Cp1252.h"
#include "framework/Prompts.h"
#include "host/WindowDirectory.h"
#include "lists/VuroSalonsDoc.h"
#include "res/ChatPalette.h"
#include "res/Resource.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

using namespace res;

namespace {

// The target menu's first entry, also the main menu's connect command: the
// chosen command comes back from the prompt and never reaches the routing.
constexpr int kNewConnection = ID_CONNECT_NEW_ROOM;
// The greyed entry shown when no room window is open; it cannot be chosen.
constexpr int kNoRoomEntry = 1;

} // namespace

CSalonsListBox::CSalonsListBox(QWidget* parent)
    : CColorListBox(parent, true)
{
}

void CSalonsListBox::mousePressEvent(QMouseEvent* event)
{
    // Any button other than the right one keeps the base list behaviour. A right press never
    // reaches the base class.
    if (event->button() != Qt::RightButton) {
        CColorListBox::mousePressEvent(event);
        return;
    }
    // The press is accepted even over empty space, so it does not travel on to the parent widget.
    event->accept();
    const int item = ItemFromPoint(event->position().toPoint());
    // A negative index means no entry lies under the point: nothing is selected and no signal goes
    // out.
    if (item < 0)
        return;
    // The selection is set before the signal so that JoinSelected, reached through
    // OnListRightPress, reads this entry with GetCurSel.
    SetCurSel(item);
    emit rightPressed(item, event->globalPosition().toPoint());
}

CVuroSalonsView::CVuroSalonsView(framework::Document* document)
    : FormView(document, IDD_VUROSALONS_FORM)
{
    auto* listGroup = AddControl<QGroupBox>(IDC_SALONS_LIST_GROUP, 4, 3, 180, 150);
    listGroup->setTitle(QStringLiteral("Listes des salons"));
    auto* createGroup = AddControl<QGroupBox>(IDC_SALONS_CREATE_GROUP, 188, 3, 124, 74);
    createGroup->setTitle(QStringLiteral("Création d'un salon"));
    auto* privateGroup = AddControl<QGroupBox>(IDC_SALONS_PRIVATE_GROUP, 188, 80, 124, 58);
    privateGroup->setTitle(QStringLiteral("Rejoindre un salon privé"));

    auto* permanent = AddControl<QPushButton>(IDC_SALONS_PERMANENT, 10, 14, 56, 14);
    permanent->setText(QStringLiteral("Permanents"));
    auto* publicRooms = AddControl<QPushButton>(IDC_SALONS_PUBLIC, 70, 14, 56, 14);
    publicRooms->setText(QStringLiteral("Publics"));
    // The list is a CSalonsListBox, so it is built here with the form as parent and then placed
    // under its id.
    m_list = new CSalonsListBox(Form());
    PlaceControl(m_list, IDC_SALONS_LIST, 10, 32, 168, 98);
    m_status = AddControl<QLabel>(IDC_SALONS_STATUS, 10, 137, 112, 8);
    m_status->setText(QStringLiteral("Aucune liste"));
    auto* join = AddControl<QPushButton>(IDC_SALONS_JOIN, 128, 134, 50, 14);
    join->setText(QStringLiteral("Rejoindre..."));
    // Kept so that OnJoin can open the target menu at this button's top-left corner.
    m_join = join;

    AddControl<QLabel>(IDC_SALONS_TYPE_LABEL, 194, 17, 24, 8)->setText(QStringLiteral("Type"));
    m_public = AddControl<QRadioButton>(IDC_SALONS_TYPE_PUBLIC, 220, 16, 40, 10);
    m_public->setText(QStringLiteral("Public"));
    AddControl<QRadioButton>(IDC_SALONS_TYPE_PRIVATE, 264, 16, 40, 10)->setText(QStringLiteral("Privé"));
    AddControl<QLabel>(IDC_SALONS_NAME_LABEL, 194, 36, 24, 8)->setText(QStringLiteral("Nom :"));
    m_name = AddControl<QLineEdit>(IDC_SALONS_NAME, 220, 34, 86, 13);
    auto* create = AddControl<QPushButton>(IDC_SALONS_CREATE, 256, 56, 50, 14);
    create->setText(QStringLiteral("Créer..."));
    m_create = create;

    AddControl<QLabel>(IDC_SALONS_PRIVATE_LABEL, 194, 96, 24, 8)->setText(QStringLiteral("Nom :"));
    m_privateName = AddControl<QLineEdit>(IDC_SALONS_PRIVATE_NAME, 220, 94, 86, 13);
    auto* joinPrivate = AddControl<QPushButton>(IDC_SALONS_PRIVATE_JOIN, 256, 116, 50, 14);
    joinPrivate->setText(QStringLiteral("Rejoindre..."));
    m_joinPrivate = joinPrivate;

    connect(permanent, &QPushButton::clicked, this, &CVuroSalonsView::OnPermanent);
    connect(publicRooms, &QPushButton::clicked, this, &CVuroSalonsView::OnPublic);
    connect(join, &QPushButton::clicked, this, &CVuroSalonsView::OnJoin);
    connect(create, &QPushButton::clicked, this, &CVuroSalonsView::OnCreate);
    connect(joinPrivate, &QPushButton::clicked, this, &CVuroSalonsView::OnJoinPrivate);
    connect(m_list, &CColorListBox::dblClk, this, &CVuroSalonsView::OnListDoubleClick);
    connect(m_list, &CSalonsListBox::rightPressed, this, &CVuroSalonsView::OnListRightPress);

    // The list side grows with the window; the two name groups follow its right edge.
    const framework::Anchor grow{false, false, true, true};
    const framework::Anchor bottomStretch{false, true, true, true};
    const framework::Anchor corner{true, true, true, true};
    const framework::Anchor right{true, false, true, false};
    Layout().AddTable(Form(), {
                                  {IDC_SALONS_LIST_GROUP, grow},
                                  {IDC_SALONS_LIST, grow},
                                  {IDC_SALONS_STATUS, bottomStretch},
                                  {IDC_SALONS_JOIN, corner},
                                  {IDC_SALONS_CREATE_GROUP, right},
                                  {IDC_SALONS_TYPE_LABEL, right},
                                  {IDC_SALONS_TYPE_PUBLIC, right},
                                  {IDC_SALONS_TYPE_PRIVATE, right},
                                  {IDC_SALONS_NAME_LABEL, right},
                                  {IDC_SALONS_NAME, right},
                                  {IDC_SALONS_CREATE, right},
                                  {IDC_SALONS_PRIVATE_GROUP, right},
                                  {IDC_SALONS_PRIVATE_LABEL, right},
                                  {IDC_SALONS_PRIVATE_NAME, right},
                                  {IDC_SALONS_PRIVATE_JOIN, right},
                              });
}

CVuroSalonsDoc* CVuroSalonsView::GetDocument() const
{
    // qobject_cast gives null for a document of another type, which is why each caller tests the
    // result.
    return qobject_cast<CVuroSalonsDoc*>(FormView::GetDocument());
}

void CVuroSalonsView::OnInitialUpdate()
{
    // Later calls return at once, so the radio choice and the layout are set only the first time.
    if (m_initialised)
        return;
    m_initialised = true;
    // Public is the default kind for a created room; JoinTyped reads it only when creating.
    m_public->setChecked(true);
    const QRect list = Control(IDC_SALONS_LIST_GROUP)->geometry();
    const QRect create = Control(IDC_SALONS_CREATE_GROUP)->geometry();
    // The width is the list group's right edge, twice its left offset and the create group's
    // width. With x 4, width 180 and a create width of 124, that gives 4+180+8+124 = 316. The
    // height is the list group's bottom plus its top offset: 3+150+3 = 156.
    StartLayout(QSize(list.x() + list.width() + 2 * list.x() + create.width(),
                      list.y() + list.height() + list.y()));
}

void CVuroSalonsView::OnActivateView(bool activate)
{
    FormView::OnActivateView(activate);
    if (activate)
        if (CVuroSalonsDoc* directory = GetDocument())
            directory->SetModifiedFlag(false);
}

void CVuroSalonsView::OnUpdate(framework::FormView*, int hint, const framework::HintArg& arg)
{
    // Every other hint is ignored.
    if (hint != CVuroSalonsDoc::RoomsReceived)
        return;
    // The pointer form of any_cast returns null when arg holds another type. A held null vector
    // pointer also leaves the list as it was.
    const auto* roomsArg = std::any_cast<const std::vector<RoomInfo>*>(&arg);
    if (!roomsArg || !*roomsArg)
        return;
    const std::vector<RoomInfo>& rooms = **roomsArg;
    // The whole list in one go: thousands of rooms fill in one sort.
    std::vector<std::unique_ptr<ColorEntry>> entries;
    entries.reserve(rooms.size());
    for (const RoomInfo& room : rooms) {
        // name " (" in black, the user count in red, ") " in black, the description in blue.
        const std::string head = room.name + " (";
        const std::string count = std::to_string(room.userCount);
        auto entry = std::make_unique<ColorEntry>();
        // Example: name "Jazz", 12 users, description "Live" give "Jazz (12) Live". The head "Jazz
        // (" is 6 long, so the runs below are {0,6}, {6,2}, {8,2} and {10,4}.
        entry->text = head + count + ") " + room.description;
        // JoinSelected reads this key back with GetKey and hands it to JoinListedRoom.
        entry->key = RoomKey(room);
        entry->runs = {
            {0, head.size(), CChatPalette::ChatColor(0)},
            {head.size(), count.size(), CChatPalette::ChatColor(2)},
            {head.size() + count.size(), 2, CChatPalette::ChatColor(0)},
            {head.size() + count.size() + 2, room.description.size(), CChatPalette::ChatColor(1)},
        };
        entries.push_back(std::move(entry));
    }
    // The list takes the whole vector at once, replacing what it showed before.
    m_list->SetEntries(std::move(entries));
    const CVuroSalonsDoc* directory = GetDocument();
    // Without a document, the count text is worded as for permanent rooms.
    QString status = framework::FromCp1252(
        RoomCountText(rooms, directory ? directory->LastRequestedKind() : CVuroSalonsDoc::kPermanent));
    // The suffix is added when the document reports a cut list.
    if (directory && directory->ListCut())
        status += CutListSuffix();
    m_status->setText(status);
}

bool CVuroSalonsView::ChooseTarget(const QPoint& globalPos, int& target)
{
    std::vector<OpenRoomEntry> rooms;
    if (CVuroSalonsDoc* directory = GetDocument())
        directory->GetOpenRooms(rooms);
    std::vector<framework::PopupItem> menu;
    // The connect entry comes first, whether or not room windows are open.
    menu.push_back({kNewConnection, QStringLiteral("Connexion/Nouveau Salon"), true, true});
    menu.push_back({});
    for (const OpenRoomEntry& room : rooms)
        menu.push_back({kNewConnection + room.number, framework::FromCp1252(room.title), true, false});
    // A disabled placeholder, so the menu never holds only the connect entry.
    if (rooms.empty())
        menu.push_back({kNoRoomEntry, QStringLiteral("Aucun Salon ouvert"), false, false});
    const int chosen = framework::prompts().PopupMenu(menu, globalPos);
    // 0 is taken as a dismissed menu, and the placeholder as no choice either.
    if (chosen == 0 || chosen == kNoRoomEntry)
        return false;
    // Example: picking window 3 returns kNewConnection+3, giving target 3. Picking the connect
    // entry returns kNewConnection itself, giving -1.
    target = chosen > kNewConnection ? chosen - kNewConnection : -1;
    return true;
}

QPoint CVuroSalonsView::TopLeftOf(QWidget* control) const
{
    // Screen coordinates, as PopupMenu expects a global position.
    return control->mapToGlobal(QPoint(0, 0));
}

// --- User actions -------------------------------------------------------------------

void CVuroSalonsView::OnPermanent()
{
    if (CVuroSalonsDoc* directory = GetDocument())
        directory->RequestRoomList(CVuroSalonsDoc::kPermanent);
    // The status is set whether or not a document exists. OnUpdate replaces it with the room count
    // when the list arrives.
    m_status->setText(QStringLiteral("Réception salons permanents..."));
}

void CVuroSalonsView::OnPublic()
{
    if (CVuroSalonsDoc* directory = GetDocument())
        directory->RequestRoomList(CVuroSalonsDoc::kPublic);
    m_status->setText(QStringLiteral("Réception salons publics..."));
}

void CVuroSalonsView::JoinSelected(int target)
{
    const int selected = m_list->GetCurSel();
    // GetCurSel is negative when no entry is selected.
    if (selected < 0) {
        framework::prompts().MessageBox(QStringLiteral("Vous devez selectionner un salon !"));
        return;
    }
    const std::string key = m_list->GetKey(selected);
    // An entry without a key is ignored without a message.
    if (key.empty())
        return;
    if (CVuroSalonsDoc* directory = GetDocument())
        directory->JoinListedRoom(key, target);
}

void CVuroSalonsView::OnListDoubleClick()
{
    // A double click joins in a new connection without asking for a target.
    JoinSelected(-1);
}

void CVuroSalonsView::OnJoin()
{
    int target = -1;
    // The target menu opens at the join button's top-left corner.
    if (ChooseTarget(TopLeftOf(m_join), target))
        JoinSelected(target);
}

void CVuroSalonsView::OnListRightPress(int, const QPoint& globalPos)
{
    int target = -1;
    if (ChooseTarget(globalPos, target))
        JoinSelected(target);
}

void CVuroSalonsView::JoinTyped(QLineEdit* edit, QWidget* button, bool create)
{
    int target = -1;
    if (!ChooseTarget(TopLeftOf(button), target))
        return;
    // Converted to the Windows-1252 bytes the room names travel in.
    std::string typed = framework::ToCp1252(edit->text());
    // The wire's separators never reach a room name.
    for (char& c : typed)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    // The test comes after the separators are replaced, so a name of only spaces still passes.
    if (typed.empty()) {
        framework::prompts().MessageBox(QStringLiteral("Vous devez entrer un nom de salon !"));
        return;
    }
    RoomInfo room;
    SplitRoomName(typed, room.name, room.number);
    // Public only when creating with Public checked. A created room with Private checked, and
    // every private join, gets kPrivate.
    room.kind = create && m_public->isChecked() ? CVuroSalonsDoc::kPublic : CVuroSalonsDoc::kPrivate;
    if (CVuroSalonsDoc* directory = GetDocument())
        directory->JoinRoom(room, target);
}

void CVuroSalonsView::OnCreate()
{
    JoinTyped(m_name, m_create, true);
}

void CVuroSalonsView::OnJoinPrivate()
{
    JoinTyped(m_privateName, m_joinPrivate, false);
}
