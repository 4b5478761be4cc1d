/*
 * Starts the program: it reads the start options from the command line, answers help or version on
 * standard output, may switch to the user's configuration folder, then builds the application
 * object and runs the event loop until the program ends.
 */
#include "app/StartOptions.h"
#include "app/VuroClient3App.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char* argv[])
{
    SetApplicationNames();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const StartOptions options = ParseStartOptions(arguments);
    // Help and version are printed and the program ends before any QApplication is created.
    if (options.help || options.version) {
        const QString text = options.help ? StartHelpText() : StartVersionText();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }

    QApplication qtApp(argc, argv);
    if (options.userConfig) {
        QString folder, error;
        // A configuration folder that cannot be used stops the start with exit code 1, reported
        // both on standard error and in a dialog.
        if (!EnterUserConfigFolder(folder, error)) {
            std::fprintf(stderr, "vuroclient3: %s\n", error.toLocal8Bit().constData());
            QMessageBox::critical(nullptr, QStringLiteral("VuroClient3"),
                                  QStringLiteral("Dossier de configuration inutilisable : %1").arg(error));
            return 1;
        }
    }
    // The program name's entry is left out of the arguments the application gets.
    CVuroClient3App app(QCoreApplication::arguments().mid(1));
    if (!app.InitInstance())
        return 1;
    return qtApp.exec();
}
