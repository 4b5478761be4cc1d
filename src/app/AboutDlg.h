/*
 * Declares the About dialog and the static texts it shows.
 */
#pragma once

#include <QDialog>

// The About box (dialog 100).
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    static QString CreditsText();
    static QString ThanksText();
};
