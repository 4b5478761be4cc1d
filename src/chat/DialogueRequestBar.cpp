/*
 * A tooltip-coloured bar that shows one private dialogue request at a time, cut to its label's
 * width, with a count of those waiting and three answer buttons. ShowRequest stores the
 * connection, key and full text, then Elide fits the text to the label; the label's resize events
 * rerun Elide through the event filter. A button press emits answered with the stored connection
 * and key. Clear empties everything and hides the bar, and shownChanged fires only when the bar's
 * visibility actually flips.
 */
#include "chat/DialogueRequestBar.h"

#include "chat/VuroSalonDoc.h"
#include "framework/Cp1252.h"
#include "net/ChatRecords.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// What the bar quotes of the first line: enough to judge, never a wall.
constexpr std::size_t kFirstWords = 60;

// Turns a first line into one short quote. Control bytes become spaces. A line over 60 bytes is
// cut, at its last space when that lies past byte 30, and then marked with an ellipsis. For
// example, 80 bytes whose last space within the first 60 is at 45 give 45 bytes plus the ellipsis,
// while a last space at 20 keeps all 60.
std::string FirstWords(std::string line)
{
    // One line in the bar, whatever the sender put in.
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    if (line.size() <= kFirstWords)
        return line;
    std::string cut = line.substr(0, kFirstWords);
    // At a word's end when there is one in the second half.
    const std::size_t space = cut.find_last_of(' ');
    if (space != std::string::npos && space > kFirstWords / 2)
        cut.resize(space);
    return cut + '\x85'; // the ellipsis in Windows-1252
}

} // namespace

CDialogueRequestBar::CDialogueRequestBar(QWidget* parent)
    : QWidget(parent),
      m_text(new QLabel(this)),
      m_count(new QLabel(this))
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    // The text comes from strangers: never read as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setMinimumWidth(0);
    // The ignored horizontal policy lets the layout shrink the label below its text's width, so
    // long requests get elided instead of widening the bar.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_text->installEventFilter(this);
    m_count->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_count);
    const char* labels[] = {"Accepter", "Ignorer", "Bloquer 1 h"};
    // The counter is both the index into labels and the Answer value, so the labels must stay in
    // enum order.
    for (int answer = Accept; answer <= Block; ++answer) {
        auto* button = new QPushButton(QString::fromUtf8(labels[answer]), this);
        button->setFocusPolicy(Qt::TabFocus);
        connect(button, &QPushButton::clicked, this, [this, answer] {
            // A copy: the answer may show the next request at once.
            const std::string key = m_key;
            emit answered(m_connectionId, key, answer);
        });
        layout->addWidget(button);
        m_buttons[answer] = button;
    }
    m_buttons[Block]->setToolTip(
        QStringLiteral("Ses messages privés sont écartés pendant une heure, sans qu'il le sache"));
    hide();
}

void CDialogueRequestBar::ShowRequest(int connectionId, const std::string& key, const std::string& text, int others)
{
    m_connectionId = connectionId;
    m_key = key;
    m_fullText = framework::FromCp1252(text);
    m_text->setToolTip(m_fullText);
    m_count->setText(others > 0 ? QStringLiteral("+%1 en attente").arg(others) : QString());
    m_count->setVisible(others > 0);
    // A bar already shown is only refilled, with no shownChanged.
    if (isHidden()) {
        show();
        emit shownChanged();
    }
    Elide();
}

bool CDialogueRequestBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text && event->type() == QEvent::Resize)
        Elide();
    return QWidget::eventFilter(watched, event);
}

void CDialogueRequestBar::Elide()
{
    // The label's width once the layout has placed it; before, the whole text.
    const bool placed = m_text->testAttribute(Qt::WA_Resized) && m_text->width() > 0;
    m_text->setText(placed ? m_text->fontMetrics().elidedText(m_fullText, Qt::ElideRight, m_text->width())
                           : m_fullText);
}

void CDialogueRequestBar::Clear()
{
    m_key.clear();
    m_fullText.clear();
    m_text->clear();
    m_count->clear();
    if (!isHidden()) {
        hide();
        emit shownChanged();
    }
}

QString CDialogueRequestBar::Text() const
{
    return m_fullText;
}

QString CDialogueRequestBar::ShownText() const
{
    return m_text->text();
}

QString CDialogueRequestBar::CountText() const
{
    return m_count->text();
}

QPushButton* CDialogueRequestBar::Button(Answer answer) const
{
    return m_buttons[answer];
}

std::string CDialogueRequestBar::RequestText(const ChatUser& sender, bool infoKnown, const std::string& firstLine)
{
    std::string text = sender.pseudo;
    if (infoKnown)
        text += " (" + std::to_string(sender.age) + ", " + SexLetter(sender.sex) + ", " + sender.town + ")";
    return text + " souhaite dialoguer : " + FirstWords(firstLine);
}
