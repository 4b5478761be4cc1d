#pragma once

#include "controls/PeopleListBox.h"
#include "framework/FormView.h"

#include <string>

class CVuroConnectesDoc;
class QComboBox;
class QLabel;
class QLineEdit;

// The result list: women, men, then unknown sex, each alphabetical.
class CConnectesListBox : public CPeopleListBox {
    Q_OBJECT
public:
    explicit CConnectesListBox(QWidget* parent = nullptr);

protected:
    int Compare(const ColorEntry& a, const ColorEntry& b) const override;
};

// The form of the connected-users window (template 105): the search by
// pseudonym or town with age and sex filters, the people found, and a
// private dialogue with or joining the room of the one selected.
class CVuroConnectesView : public framework::FormView {
    Q_OBJECT
public:
    explicit CVuroConnectesView(framework::Document* document);

    CVuroConnectesDoc* GetDocument() const;

    void OnInitialUpdate() override;
    void OnUpdate(framework::FormView* sender, int hint, const framework::HintArg& arg) override;
    void OnActivateView(bool activate) override;
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, framework::CmdUI& ui) override;

    CConnectesListBox* List() const { return m_list; }
    QLabel* Status() const { return m_status; }

    // The user actions of the form.
    void OnSearch();
    void OnDialogue();
    void OnJoin();

private:
    bool SelectedKey(std::string& key) const;

    CConnectesListBox* m_list;
    QLabel* m_status;
    QComboBox* m_kind;
    QLineEdit* m_text;
    QComboBox* m_age;
    QComboBox* m_sex;
    bool m_initialised = false;
};
