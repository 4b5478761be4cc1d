#include "app/StartOptions.h"

#include "res/Resource.h"
#include "res/Strings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
const QString kHelp = QStringLiteral("help");
const QString kVersion = QStringLiteral("version");
const QString kUserConfig = QStringLiteral("user-config");
} // namespace

StartOptions ParseStartOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.addOption({{QStringLiteral("h"), kHelp}, {}});
    parser.addOption({{QStringLiteral("v"), kVersion}, {}});
    parser.addOption({kUserConfig, {}});
    parser.addPositionalArgument(QStringLiteral("fichier"), {});
    // Options of others (the framework's "-p", Qt's own) are left to them:
    // an unknown option is no error here.
    parser.parse(arguments);
    StartOptions options;
    options.help = parser.isSet(kHelp);
    options.version = parser.isSet(kVersion);
    options.userConfig = parser.isSet(kUserConfig);
    return options;
}

QString StartHelpText()
{
    return QStringLiteral(
               "Utilisation : vuroclient3 [options] [fichier]\n"
               "Client du chat de Razovevo.\n"
               "\n"
               "Options :\n"
               "  -h, --help      Affiche cette aide.\n"
               "  -v, --version   Affiche la version.\n"
               "  --user-config   Travaille dans le dossier de configuration de l'utilisateur\n"
               "                  (%1),\n"
               "                  créé s'il manque : Config.ini y est lu et écrit. Sans cette\n"
               "                  option, Config.ini est celui du dossier courant.\n"
               "\n"
               "Un fichier donné est lu mais aucun document n'est ouvert.\n")
        .arg(QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)));
}

QString StartVersionText()
{
    return QStringLiteral("vuroclient3 %1\n").arg(QStringLiteral(VURO_VERSION));
}

void SetApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("VuroClient3"));
    // No display name: the window system would add it to every caption.
    QCoreApplication::setApplicationName(res::LoadString(res::AFX_IDS_APP_TITLE));
}

bool EnterUserConfigFolder(QString& folder, QString& error)
{
    folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (folder.isEmpty()) {
        error = QStringLiteral("aucun dossier de configuration connu");
        return false;
    }
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("impossible de créer %1").arg(folder);
        return false;
    }
    if (!QDir::setCurrent(folder)) {
        error = QStringLiteral("impossible d'aller dans %1").arg(folder);
        return false;
    }
    return true;
}
