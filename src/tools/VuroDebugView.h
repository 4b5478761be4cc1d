#pragma once

#include "framework/FormView.h"

#include <string>

class CChatRichEdit;
class CVuroDebugDoc;
class QCheckBox;
class QLineEdit;

// The debug window's form (template 121): the traffic log, sent lines in
// blue and received blocks in red, with a line to send raw, a file to send
// line by line, and the log to pause, save or clear.
class CVuroDebugView : public framework::FormView {
    Q_OBJECT
public:
    static constexpr int IDD = 121;
    static constexpr int IDC_LOG = 1006;
    static constexpr int IDC_INPUT = 1007;
    static constexpr int IDC_STOP = 1008;
    static constexpr int IDC_CLEAR = 1009;
    static constexpr int IDC_SEND = 1010;
    static constexpr int IDC_SAVE = 1011;
    static constexpr int IDC_SEND_FILE = 1012;
    static constexpr int IDC_GROUP = 1013;
    static constexpr int IDC_INPUT_LABEL = 1014;
    static constexpr int IDC_SPACE_TO_TAB = 1098;

    explicit CVuroDebugView(framework::Document* document);

    CVuroDebugDoc* GetDocument() const;
    CChatRichEdit* Log() const { return m_log; }
    bool IsStopped() const { return m_stopped; }
    bool SpacesToTabs() const { return m_spacesToTabs; }

    void OnInitialUpdate() override;
    void OnUpdate(framework::FormView* sender, int hint, const framework::HintArg& arg) override;
    void OnActivateView(bool activate) override;

    // The text as the log shows it: control bytes other than LF, and bytes
    // of 0x80 and above, become dots.
    static std::string Cleaned(std::string text);

    // The user actions of the form.
    void OnSend();
    void OnSendFile();
    void OnSave();
    void OnClear();
    void OnStop(bool checked);
    void OnSpaceToTab(bool checked);

private:
    CChatRichEdit* m_log;
    QLineEdit* m_input;
    bool m_stopped = false;
    bool m_spacesToTabs = false;
    bool m_laidOut = false;
};
