#pragma once

#include <QDialog>
#include <vector>

class QCheckBox;

namespace framework {
class ChatOptions;
}

// "Options générales": the options of the chat windows kept in the settings
// store. Each option is one row of a table (its text, how to read it and
// write it), so a new one is one more row. OK writes them all; Annuler
// leaves them as they were.
class CGeneralOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit CGeneralOptionsDialog(QWidget* parent = nullptr);

    // Shows the options as they are now and runs the dialog through the
    // prompts service; the dialog's result.
    int DoModal();
    // Checks each box as its option stands.
    void ReadOptions();

    // The check boxes in the order shown, for tests.
    std::vector<QCheckBox*> Boxes() const;

    void accept() override;

private:
    struct Option {
        int option;  // a framework::ChatOptions::Option
        QCheckBox* box;
    };

    std::vector<Option> m_options;
};
