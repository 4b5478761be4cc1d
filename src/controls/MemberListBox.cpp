/*
 * Orders the member list and answers right-button presses with a two-command menu. CColorListBox
 * calls Compare to place each entry. A left press goes to the base class. A right press over an
 * entry selects it without selChange, hides the tip and reports the chosen command.
 */
#include "controls/MemberListBox.h"

#include "framework/Prompts.h"

#include <QMouseEvent>

namespace {
// These ids are what menuCommand carries.
constexpr int kCmdDialogue = 1052;
constexpr int kCmdIgnore = 1051;
} // namespace

CMemberListBox::CMemberListBox(QWidget* parent)
    : CColorListBox(parent, true)
{
}

int CMemberListBox::Compare(const ColorEntry& a, const ColorEntry& b) const
{
    // Entries with equal sort values fall through to the text comparison. Otherwise -1 comes last,
    // and of the others the lower value comes first.
    if (m_sortMode == BySex && a.sortValue != b.sortValue) {
        // Members who did not give their sex come last; then women before men.
        if (a.sortValue == -1)
            return 1;
        if (b.sortValue == -1)
            return -1;
        return a.sortValue < b.sortValue ? -1 : 1;
    }
    // Byte order: upper-case initials before lower-case ones, accents after both.
    return a.text.compare(b.text);
}

void CMemberListBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        CColorListBox::mousePressEvent(event);
        return;
    }
    event->accept();
    const int item = ItemFromPoint(event->position().toPoint());
    if (item < 0)
        return;
    SetCurSel(item);
    HideTip();
    const std::vector<framework::PopupItem> menu = {
        {kCmdDialogue, QStringLiteral("Dialoguer en PV"), m_dialogueAvailable, true},
        {kCmdIgnore, QStringLiteral("Ignorer"), true, false},
    };
    const int chosen = framework::prompts().PopupMenu(menu, event->globalPosition().toPoint());
    // A result of 0 emits nothing.
    if (chosen != 0)
        emit menuCommand(chosen);
}
