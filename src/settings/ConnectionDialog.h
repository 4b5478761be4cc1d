#pragma once

#include "config/ConfigFile.h"
#include "config/ConnectionSettings.h"

#include <QDialog>

#include <string>

class CColorListBox;
class QCheckBox;
class QComboBox;
class QLineEdit;

// The connection settings dialog (template 107, "Connection au Chat"): the
// user's profiles and aliases, the web and chat servers and the proxy. It
// works on its own copy of Config.ini, read when it opens and rewritten when
// it is closed by OK, a double click on a profile or the close box; Cancel
// and Escape leave the file alone. Whatever the fields held at the last
// Apply (OK and the close box apply first) is in the caller's record.
class CConnectionDialog : public QDialog {
    Q_OBJECT
public:
    // Template and control identifiers.
    static constexpr int IDD = 107;
    static constexpr int IDC_LIST = 1000;
    static constexpr int IDC_ALIAS = 1005;
    static constexpr int IDC_SEX = 1079;
    static constexpr int IDC_LOGIN = 1097;
    static constexpr int IDC_PASSWORD = 1099;
    static constexpr int IDC_AGE = 1100;
    static constexpr int IDC_WEB_SERVER = 1103;
    static constexpr int IDC_CHAT_SERVER = 1104;
    static constexpr int IDC_USE_PROXY = 1105;
    static constexpr int IDC_PROXY_HOST = 1106;
    static constexpr int IDC_PROXY_PORT = 1107;
    static constexpr int IDC_TOWN = 1108;
    static constexpr int IDC_APPLY = 1109;
    static constexpr int IDC_DELETE = 1111;
    static constexpr int IDC_OK = 1112;
    static constexpr int IDC_MAKE_DEFAULT = 1113;
    static constexpr int IDC_CANCEL = 1118;
    static constexpr int IDC_NOTIFY_FRIENDS = 1121;
    static constexpr int IDC_FRIENDS_MESSAGE = 1122;
    static constexpr int IDC_DELETE_ALL = 1123;

    // The most aliases a login may have.
    static constexpr int kMaxAliases = UserProfile::kAliasCount;
    // Longer passwords cannot be stored in Config.ini.
    static constexpr int kMaxPasswordLength = 255;

    // caller: the record the dialog collects into; its first profile is the
    // scratch profile (added when it has none). It must outlive the dialog.
    explicit CConnectionDialog(ConnectionSettings& caller, QWidget* parent = nullptr);
    ~CConnectionDialog() override;

    // Initialises the dialog, then runs it through the prompts service.
    int DoModal();

    // Reads Config.ini and shows its default alias (or empty fields).
    void OnInitDialog();
    // Shows the current alias in the fields, or empty fields and a random
    // server in each list when there is no current profile.
    void ShowCurrent();
    // Refills the list: every alias of every profile, sorted, coloured by sex.
    void FillList();
    // Copies the fields into the caller's record and checks them in field
    // order; false when one is missing (each says so when showMessages).
    bool Collect(bool showMessages);
    // Puts the collected alias into the list of profiles; false when refused.
    bool Store();
    void Apply();
    void MakeDefault();
    void OnSelectAlias();
    void DeleteAlias();
    void DeleteAll();
    // Applies, puts the default alias first and rewrites Config.ini. When the
    // file cannot be written it says why, leaves the dialog as it was (the
    // user may try again or cancel) and returns false.
    bool SaveAndClose();

    // The dialog's profiles, in list order.
    const ConnectionSettings& Settings() const { return m_settings; }
    // Index of the current profile (-1: none) and its alias shown.
    int CurrentProfile() const { return m_current; }
    int CurrentAlias() const { return m_currentAlias; }
    int DefaultProfile() const { return m_default; }
    int DefaultAlias() const { return m_defaultAlias; }

    CColorListBox* List() const { return m_list; }

    // The list entry text of an alias shown as the default one.
    static const std::string& DefaultSuffix();

public slots:
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    UserProfile& Scratch();
    void Put(int profile, int slot);
    // The first filled alias slot whose pseudo is that one, as (profile, slot).
    bool FindAlias(const std::string& pseudo, int& profile, int& slot) const;
    static int FilledSlots(const UserProfile& profile);
    // Writes settings to Config.ini, or says why it cannot.
    bool WriteConfig(const ConnectionSettings& settings);
    static void PickRandomServer(QComboBox* box);
    void BuildControls();

    ConnectionSettings& m_caller;
    ConfigFile m_configFile;
    ConnectionSettings m_settings;
    int m_current = -1;
    int m_currentAlias = 0;
    int m_default = -1;
    int m_defaultAlias = 0;
    // The file existed but could not be read: it is not overwritten.
    bool m_fileUnreadable = false;
    bool m_ending = false;

    QLineEdit* m_login = nullptr;
    QLineEdit* m_alias = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_age = nullptr;
    QComboBox* m_sex = nullptr;
    QLineEdit* m_town = nullptr;
    QCheckBox* m_notifyFriends = nullptr;
    QLineEdit* m_friendsMessage = nullptr;
    CColorListBox* m_list = nullptr;
    QComboBox* m_webServer = nullptr;
    QComboBox* m_chatServer = nullptr;
    QCheckBox* m_useProxy = nullptr;
    QLineEdit* m_proxyHost = nullptr;
    QLineEdit* m_proxyPort = nullptr;
};
