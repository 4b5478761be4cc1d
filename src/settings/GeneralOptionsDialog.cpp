/*
 * Builds a modal dialog with one check box for each row of a fixed table, and ties each box to an
 * option of the shared ChatOptions store. The constructor lays out the boxes in table order and
 * disables any row whose check function gives a reason. It then fills the boxes from the store,
 * and DoModal fills them again before each run. Accepting writes back only the enabled boxes, so a
 * disabled option keeps its stored value, and cancelling writes nothing.
 */
#include "settings/GeneralOptionsDialog.h"

#include "framework/ChatOptions.h"
#include "framework/Prompts.h"
#include "spell/SpellChecker.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using framework::ChatOptions;

// One box of the dialog: its object name, its label, the option it stands for, and an optional
// check that returns why the option cannot be used. A null check means the option is always
// offered.
struct OptionRow {
    const char* name; // the box's object name
    const char* text;
    ChatOptions::Option option;
    // Why the option cannot work on this machine, "" when it can.
    QString (*unavailable)() = nullptr;
};

// Searches the default dictionary folders on every call, so a dictionary installed later counts
// the next time a dialog is built. An empty result leaves the spell-check box enabled.
QString NoFrenchDictionary()
{
    return CSpellChecker::FindDictionary(CSpellChecker::DefaultFolders()).isEmpty()
               ? QStringLiteral("aucun dictionnaire français installé")
               : QString();
}

// The boxes appear in this order, one per row. Only the spell-check row has a check, so it is the
// only box that can be disabled.
const OptionRow kRows[] = {
    {"RoomTimeStamps", "Horodatage des lignes dans les salons", ChatOptions::RoomTimeStampsOption},
    {"ReadableColours", "Couleurs lisibles (contraste renforcé)", ChatOptions::ReadableColoursOption},
    {"Notifications", "Notifications du bureau (messages privés, mentions de votre pseudo)",
     ChatOptions::NotificationsOption},
    {"TrayOnClose", "Garder dans la zone de notification à la fermeture", ChatOptions::TrayOnCloseOption},
    {"ChatLogs", "Journaux des conversations sur le disque", ChatOptions::ChatLogsOption},
    {"AutoReconnect", "Reconnexion automatique", ChatOptions::AutoReconnectOption},
    {"RoomsComeBack", "Rejoindre les salons de la dernière session", ChatOptions::RoomsComeBackOption},
    {"StrangerRequests", "Demandes de dialogue des inconnus dans une barre du salon",
     ChatOptions::StrangerRequestsOption},
    {"DoNotDisturbBusy", "Ne pas déranger : se déclarer occupé(e) pendant ce temps",
     ChatOptions::DoNotDisturbBusyOption},
    {"SpellCheck", "Vérification de l'orthographe (français)", ChatOptions::SpellCheckOption, NoFrenchDictionary},
};

} // namespace

CGeneralOptionsDialog::CGeneralOptionsDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Options générales"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    for (const OptionRow& row : kRows) {
        auto* box = new QCheckBox(QString::fromUtf8(row.text), this);
        box->setObjectName(QString::fromLatin1(row.name));
        // A non-empty reason is appended to the label, as "label (reason)", and the box is
        // disabled. ReadOptions then shows the box unchecked, and accept skips it.
        if (const QString reason = row.unavailable ? row.unavailable() : QString(); !reason.isEmpty()) {
            box->setText(QStringLiteral("%1 (%2)").arg(box->text(), reason));
            box->setEnabled(false);
        }
        layout->addWidget(box);
        // The enum is kept as an int and cast back whenever the store is read or written.
        m_options.push_back({row.option, box});
    }
    layout->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Gives the boxes their stored values as soon as the dialog exists, before any DoModal.
    ReadOptions();
}

void CGeneralOptionsDialog::ReadOptions()
{
    const framework::ChatOptions& options = framework::ChatOptions::Instance();
    // A box that cannot work shows the option off, whatever the store keeps.
    for (const Option& option : m_options)
        option.box->setChecked(option.box->isEnabled() && options.Get(ChatOptions::Option(option.option)));
}

int CGeneralOptionsDialog::DoModal()
{
    // Reads the store again, so a box ticked and then cancelled, or an option changed elsewhere
    // since construction, shows the stored value.
    ReadOptions();
    return framework::prompts().RunModal(*this);
}

std::vector<QCheckBox*> CGeneralOptionsDialog::Boxes() const
{
    std::vector<QCheckBox*> boxes;
    for (const Option& option : m_options)
        boxes.push_back(option.box);
    return boxes;
}

void CGeneralOptionsDialog::accept()
{
    framework::ChatOptions& options = framework::ChatOptions::Instance();
    // The choice kept for an option that cannot work stays for when it can.
    for (const Option& option : m_options)
        if (option.box->isEnabled())
            options.Set(ChatOptions::Option(option.option), option.box->isChecked());
    // The options are written before the dialog closes, so whatever reacts to the result sees the
    // new values.
    QDialog::accept();
}
