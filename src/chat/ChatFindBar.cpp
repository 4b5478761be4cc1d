/*
 * Builds the find bar from a line edit, a match count label and three tool buttons, and turns
 * their input into the bar's signals. Typed text goes out as textChanged, while the buttons and
 * Enter emit previous, next or closeRequested; the listener does the searching and reports back
 * through ShowCount.
 */
#include "chat/ChatFindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

CChatFindBar::CChatFindBar(QWidget* parent)
    : QWidget(parent),
      m_edit(new QLineEdit(this)),
      m_count(new QLabel(this))
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    m_edit->setPlaceholderText(QStringLiteral("Rechercher"));
    m_edit->setClearButtonEnabled(true);
    // The bar watches the edit's keys so that Enter is caught before the line edit handles it.
    m_edit->installEventFilter(this);
    auto* previousButton = new QToolButton(this);
    previousButton->setText(QStringLiteral("▲"));
    previousButton->setToolTip(QStringLiteral("Précédent (Maj+Entrée)"));
    auto* nextButton = new QToolButton(this);
    nextButton->setText(QStringLiteral("▼"));
    nextButton->setToolTip(QStringLiteral("Suivant (Entrée)"));
    auto* closeButton = new QToolButton(this);
    closeButton->setText(QStringLiteral("✕"));
    closeButton->setToolTip(QStringLiteral("Fermer (Échap)"));
    // The buttons take no focus, so a click leaves the caret in the edit and Enter keeps working.
    for (QToolButton* button : {previousButton, nextButton, closeButton}) {
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(2);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_count);
    layout->addWidget(previousButton);
    layout->addWidget(nextButton);
    layout->addWidget(closeButton);
    connect(m_edit, &QLineEdit::textChanged, this, &CChatFindBar::textChanged);
    connect(previousButton, &QToolButton::clicked, this, &CChatFindBar::previous);
    connect(nextButton, &QToolButton::clicked, this, &CChatFindBar::next);
    connect(closeButton, &QToolButton::clicked, this, &CChatFindBar::closeRequested);
}

QString CChatFindBar::Text() const
{
    return m_edit->text();
}

void CChatFindBar::ShowCount(int current, int count)
{
    // Empty search text clears the count whatever the numbers; otherwise, for example,
    // ShowCount(3, 12) shows "3/12" and a count of 0 shows "Aucun résultat".
    if (Text().isEmpty())
        m_count->clear();
    else if (count == 0)
        m_count->setText(QStringLiteral("Aucun résultat"));
    else
        m_count->setText(QStringLiteral("%1/%2").arg(current).arg(count));
}

QString CChatFindBar::CountText() const
{
    return m_count->text();
}

bool CChatFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return and the keypad's Enter act alike.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier)
                emit previous();
            else
                emit next();
            // Consuming the key keeps it from the line edit.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
