/*
 * Builds the modal About dialog in code as three side-by-side columns: the icon, the wrapping text
 * labels and the OK button. Each widget's object name is the decimal of its resource identifier,
 * so a widget can be found by that number. The credits and thanks come from static functions, so
 * they can be read without building the dialog.
 */
#include "app/AboutDlg.h"

#include "res/Icons.h"
#include "res/Resource.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Adds a word-wrapping label, named by its identifier, to the end of the layout; the parent widget
// owns it.
QLabel* AddLabel(QWidget* parent, QVBoxLayout* layout, int id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::number(id));
    label->setWordWrap(true);
    layout->addWidget(label);
    return label;
}

} // namespace

QString CAboutDlg::CreditsText()
{
    return QStringLiteral("Conception et développement : l'équipe VuroClient3.");
}

QString CAboutDlg::ThanksText()
{
    return QStringLiteral("Merci aux testeurs de la première heure et aux habitués des salons pour leur patience.");
}

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QString::number(res::IDD_ABOUTBOX));
    setWindowTitle(QStringLiteral("A propos de VuroClient3"));
    setModal(true);

    auto* outer = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setObjectName(QString::number(res::IDC_ABOUT_ICON));
    icon->setPixmap(res::AppIcon().pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    outer->addWidget(icon);

    auto* texts = new QVBoxLayout;
    // Stretch factor 1 gives the text column all spare width, so the icon and button columns keep
    // their natural size.
    outer->addLayout(texts, 1);
    QLabel* version = AddLabel(this, texts, res::IDC_ABOUT_VERSION, QStringLiteral("VuroClient3 version Beta 0.309"));
    // Copies the label's own font, so only the version line turns bold.
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);
    AddLabel(this, texts, res::IDC_ABOUT_CREDITS, CreditsText());
    texts->addSpacing(6);
    AddLabel(this, texts, res::IDC_ABOUT_NOTICE,
             QStringLiteral("Suite aux dernières modifications de vuromail, cette version est plus qu'une version Beta."));
    AddLabel(this, texts, res::IDC_ABOUT_APOLOGY,
             QStringLiteral("Nous vous prions d'accepter nos excuses pour les éléments manquants ou ne fonctionnant pas. "
                            "D'autres versions seront bientôt disponibles."));
    texts->addSpacing(6);
    AddLabel(this, texts, res::IDC_ABOUT_THANKS, ThanksText());

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(res::IDOK));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    // The stretch keeps OK at the top of its column.
    buttons->addStretch(1);
    outer->addLayout(buttons);
    // With the width fixed, the wrapped labels decide the dialog's height.
    setFixedWidth(460);
}
