#pragma once

#include <QString>
#include <QStringList>

// The options of the program's own command line, read before any window
// exists (so that --help and --version answer on a terminal without a
// display). Everything else on the line goes on to the framework, which
// reads a file name and opens nothing.
struct StartOptions {
    bool help = false;
    bool version = false;
    // Work in the user's configuration folder instead of the current one.
    bool userConfig = false;
};

StartOptions ParseStartOptions(const QStringList& arguments);

// What --help and --version print.
QString StartHelpText();
QString StartVersionText();

// The organisation and application names under which the settings store and
// the user's folders are kept.
void SetApplicationNames();

// Makes the user's configuration folder the current folder, creating it
// when it is missing; the folder is returned, or false with the reason.
bool EnterUserConfigFolder(QString& folder, QString& error);
