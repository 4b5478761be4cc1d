#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

// The find bar under a chat text: the text to look for, where the current
// match stands among all ("3/12", "Aucun résultat"), and buttons for the
// previous and next match. Enter goes to the next match, Shift+Enter to the
// previous one.
class CChatFindBar : public QWidget {
    Q_OBJECT
public:
    explicit CChatFindBar(QWidget* parent = nullptr);

    QLineEdit* Edit() const { return m_edit; }
    QString Text() const;
    // current counts from 1; 0 with no match.
    void ShowCount(int current, int count);
    QString CountText() const;

signals:
    void textChanged(const QString& text);
    void next();
    void previous();
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_edit;
    QLabel* m_count;
};
