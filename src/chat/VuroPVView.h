#pragma once

#include "chat/ChatInputLine.h"
#include "framework/FormView.h"

class CPrivateRichEdit;
class CVuroPVDoc;
class QCheckBox;
class QComboBox;
class QPushButton;

// The form of a private-dialogue window (template 119): the conversation
// with optional time stamps, the input line with its colour and speaking
// mode, and the partner's actions: ignore, end, add to friends, profile, mail.
class CVuroPVView : public framework::FormView {
    Q_OBJECT
public:
    explicit CVuroPVView(framework::Document* document);

    CVuroPVDoc* GetDocument() const;

    void OnInitialUpdate() override;
    void OnUpdate(framework::FormView* sender, int hint, const framework::HintArg& arg) override;
    void OnActivateView(bool activate) override;

    CPrivateRichEdit* Text() const { return m_text; }
    CChatInputLine* Input() const { return m_input; }
    bool ShowTimes() const { return m_showTimes != 0; }

    // The user actions of the form.
    void OnSend();
    void OnIgnore();
    void OnEnd();
    void OnShowTimes();

private:
    void ShowLastLine(const framework::HintArg& arg);
    void Recolour(const framework::HintArg& arg);
    void ToggleStamps(const framework::HintArg& arg);

    CPrivateRichEdit* m_text;
    CChatInputLine* m_input;
    QComboBox* m_colour;
    QComboBox* m_mode;
    QCheckBox* m_times;
    int m_showTimes = 0;
    bool m_initialised = false;
};
