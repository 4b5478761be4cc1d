#pragma once

#include <QWidget>

#include <string>

struct ChatUser;
class QLabel;
class QPushButton;

// The bar at the top of a room window that shows the oldest private
// dialogue a stranger asks for, how many more wait behind it, and the
// user's three answers. It holds no request: whoever keeps them shows one
// and hears the answer.
class CDialogueRequestBar : public QWidget {
    Q_OBJECT
public:
    enum Answer {
        Accept,
        Ignore,
        Block,
    };

    explicit CDialogueRequestBar(QWidget* parent = nullptr);

    // Shows the request of that sender on that connection (text in
    // Windows-1252), with others more waiting behind it.
    void ShowRequest(int connectionId, const std::string& key, const std::string& text, int others);
    // Hides the bar: no request waits.
    void Clear();

    const std::string& Key() const { return m_key; }
    // The request's whole text, and what the bar's width lets it show.
    QString Text() const;
    QString ShownText() const;
    QString CountText() const;
    QPushButton* Button(Answer answer) const;

    // "<pseudo> (age, sex, town) souhaite dialoguer : <first words>"; the
    // part in brackets once the sender's record is known.
    static std::string RequestText(const ChatUser& sender, bool infoKnown, const std::string& firstLine);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The user's answer to the request shown.
    void answered(int connectionId, const std::string& key, int answer);
    // Shown or hidden: the window makes room for it.
    void shownChanged();

private:
    // The text cut to the label's width, an ellipsis at the cut.
    void Elide();

    QString m_fullText;
    QLabel* m_text;
    QLabel* m_count;
    QPushButton* m_buttons[3];
    int m_connectionId = 0;
    std::string m_key;
};
