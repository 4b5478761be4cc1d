#pragma once

#include "controls/ColorListBox.h"
#include "framework/FormView.h"

#include <string>

class CVuroSalonsDoc;
class QLabel;
class QLineEdit;
class QRadioButton;

// The room list of the directory: a right-button press over an entry
// selects it and asks for a target; elsewhere it does nothing.
class CSalonsListBox : public CColorListBox {
    Q_OBJECT
public:
    explicit CSalonsListBox(QWidget* parent = nullptr);

signals:
    void rightPressed(int index, const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The form of the room directory (template 102): the list of permanent or
// public rooms, joining a listed room, creating a room and joining a private
// room by name. Every join first asks which room window takes the room.
class CVuroSalonsView : public framework::FormView {
    Q_OBJECT
public:
    explicit CVuroSalonsView(framework::Document* document);

    CVuroSalonsDoc* GetDocument() const;

    void OnInitialUpdate() override;
    void OnUpdate(framework::FormView* sender, int hint, const framework::HintArg& arg) override;
    void OnActivateView(bool activate) override;

    // The target menu at a screen point: false when dismissed; target is -1
    // for a new connection, else the number of the chosen room window.
    bool ChooseTarget(const QPoint& globalPos, int& target);

    CSalonsListBox* List() const { return m_list; }
    QLabel* Status() const { return m_status; }

    // The user actions of the form.
    void OnPermanent();
    void OnPublic();
    void OnJoin();
    void OnCreate();
    void OnJoinPrivate();
    void OnListDoubleClick();
    void OnListRightPress(int index, const QPoint& globalPos);

private:
    void JoinSelected(int target);
    void JoinTyped(QLineEdit* edit, QWidget* button, bool create);
    QPoint TopLeftOf(QWidget* control) const;

    CSalonsListBox* m_list;
    QLabel* m_status;
    QRadioButton* m_public;
    QLineEdit* m_name;
    QLineEdit* m_privateName;
    QWidget* m_join;
    QWidget* m_create;
    QWidget* m_joinPrivate;
    bool m_initialised = false;
};
