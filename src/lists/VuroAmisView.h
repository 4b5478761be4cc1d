#pragma once

#include "controls/PeopleListBox.h"
#include "framework/FormView.h"

#include <string>
#include <vector>

class CVuroAmisDoc;
class QCheckBox;
class QLabel;
class QLineEdit;

// The form of the friends window (template 101): the friends online, the own
// state text, the busy box, the broadcast, and the web page buttons.
class CVuroAmisView : public framework::FormView {
    Q_OBJECT
public:
    explicit CVuroAmisView(framework::Document* document);

    CVuroAmisDoc* GetDocument() const;

    void OnInitialUpdate() override;
    void OnUpdate(framework::FormView* sender, int hint, const framework::HintArg& arg) override;
    void OnActivateView(bool activate) override;
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, framework::CmdUI& ui) override;

    CPeopleListBox* List() const { return m_list; }

    // The user actions of the form.
    void OnBroadcast();
    void OnBusy();
    void OnDialogue();
    void OnMail();

private:
    // The selected entry's key, or false with the message when none is selected.
    bool SelectedKey(std::string& key) const;

    CPeopleListBox* m_list;
    QLabel* m_ownState;
    QCheckBox* m_busy;
    QLineEdit* m_state;
    bool m_initialised = false;
};
