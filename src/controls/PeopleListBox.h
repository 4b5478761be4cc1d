#pragma once

#include "controls/ColorListBox.h"
#include "framework/Prompts.h"

#include <vector>

// A list of people with a right-button menu: a press over an entry selects
// it and offers the menu's commands; a press elsewhere does nothing.
class CPeopleListBox : public CColorListBox {
    Q_OBJECT
public:
    CPeopleListBox(std::vector<framework::PopupItem> menu, QWidget* parent = nullptr);

signals:
    void menuCommand(int id);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::vector<framework::PopupItem> m_menu;
};
