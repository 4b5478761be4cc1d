#pragma once

#include "chat/ChatInputLine.h"
#include "framework/FormView.h"

#include <memory>
#include <string>

class CDialogueRequestBar;
class CMemberListBox;
class CRoomRichEdit;
class CVuroSalonDoc;
struct ChatUser;
struct ColorEntry;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The form of a room window (template 117): the room's text, the input line
// with its colour and speaking mode, the "Pas de nouveau PV" box, and the
// member list with its counts, sort order and member buttons. It holds no
// chat data: the document tells it of every change by a hint, and it hands
// every user action to the document.
class CVuroSalonView : public framework::FormView {
    Q_OBJECT
public:
    explicit CVuroSalonView(framework::Document* document);

    CVuroSalonDoc* GetDocument() const;

    void OnInitialUpdate() override;
    void OnUpdate(framework::FormView* sender, int hint, const framework::HintArg& arg) override;
    void OnActivateView(bool activate) override;
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, framework::CmdUI& ui) override;

    // The controls, for the window's owner and for tests.
    CRoomRichEdit* Text() const { return m_text; }
    CMemberListBox* Members() const { return m_members; }
    CChatInputLine* Input() const { return m_input; }
    // The strangers' dialogue requests, above the form; hidden when none waits.
    CDialogueRequestBar* RequestBar() const { return m_requestBar; }

    // Counts of the members shown: women, men, others.
    int Women() const { return m_women; }
    int Men() const { return m_men; }
    int Others() const { return m_others; }

    // The user actions of the form.
    void OnSend();
    void OnSelChangeMembers();
    void OnDialogue();
    void OnIgnore();
    void OnReport();
    void OnRefusePrivate();
    void OnSortByPseudo();
    void OnSortBySex();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Makes room for the request bar above the form, or gives it back.
    void PlaceRequestBar();
    void ShowLastLine(const framework::HintArg& arg);
    void ResetMembers();
    void AddMember(const ChatUser& member);
    void RemoveMember(const ChatUser& member);
    // The member's entry in the list: the pseudonym in its category's colour.
    std::unique_ptr<ColorEntry> MemberEntry(const ChatUser& member) const;
    // Adds step to the count of the sex.
    void Count(int sex, int step);
    void WriteCounts();
    void Address(const std::string& pseudo);
    // The key of the selected member, or false with the message when none is selected.
    bool SelectedKey(std::string& key) const;

    CDialogueRequestBar* m_requestBar;
    CRoomRichEdit* m_text;
    CMemberListBox* m_members;
    CChatInputLine* m_input;
    QPushButton* m_send;
    QComboBox* m_colour;
    QComboBox* m_mode;
    QCheckBox* m_refusePrivate;
    QLabel* m_counts;
    QRadioButton* m_byPseudo;
    QRadioButton* m_bySex;
    QPushButton* m_ignore;
    QPushButton* m_dialogue;
    QPushButton* m_report;
    int m_women = 0;
    int m_men = 0;
    int m_others = 0;
    bool m_initialised = false;
};
