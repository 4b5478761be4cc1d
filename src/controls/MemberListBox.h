#pragma once

#include "controls/ColorListBox.h"

// The member list of a room window: one entry per member (the pseudonym in
// the colour of the member's category, the key, the sex as sort value),
// sorted by pseudonym or by sex then pseudonym, with hover tips and a context
// menu that offers the private dialogue and the ignore commands.
class CMemberListBox : public CColorListBox {
    Q_OBJECT
public:
    enum SortMode { BySex = 0, ByPseudo = 1 };

    explicit CMemberListBox(QWidget* parent = nullptr);

    void SetSortMode(int mode) { m_sortMode = mode; }
    int SortMode() const { return m_sortMode; }

    // Whether the context menu offers "Dialoguer en PV" as available.
    void SetDialogueAvailable(bool available) { m_dialogueAvailable = available; }

signals:
    // A command chosen in the context menu (1052 "Dialoguer en PV", 1051 "Ignorer").
    void menuCommand(int id);

protected:
    int Compare(const ColorEntry& a, const ColorEntry& b) const override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_sortMode = BySex;
    bool m_dialogueAvailable = true;
};
