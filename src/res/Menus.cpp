/*
 * Holds the main window's menu, the file transfer window's menu and the main accelerator table.
 * Each is a static table built on the first call and returned by reference, so all callers share
 * one copy that lasts until the program ends. Each entry pairs a command number from Resource.h
 * with a label: & marks the mnemonic letter, the text after a tab names the shortcut, and an empty
 * entry is a separator.
 */
#include "res/Menus.h"

#include "res/Resource.h"

namespace res {

using framework::AcceleratorEntry;
using framework::MenuItemEntry;
using framework::MenuTable;

const MenuTable& MainMenu()
{
    // A function-local static is initialised once, on the first call, even when several threads
    // call at the same time.
    static const MenuTable menu = {
        {"&Fichier",
         {{ID_CONNECT_NEW_ROOM, "Co&nnexion/Nouveau Salon\tCtrl+A"},
          {ID_DISCONNECT, "&Deconnection\tCtrl+D"},
          {},
          {ID_AUTO_UPDATE, "&Mise à jour automatique\tCtrl+M"},
          {},
          {ID_APP_EXIT, "&Quitter\tCtrl+Q"}}},
        {"Ou&tils", {{ID_AUTO_EJECT, "Auto éjection"}, {ID_OPEN_LOGS_FOLDER, "Ouvrir le dossier des journaux"}}},
        {"&Option",
         {{ID_CONNECTION_SETTINGS, "&Paramètres de connexion\tCtrl+P"},
          {ID_GENERAL_OPTIONS, "&Options générales\tCtrl+O"},
          {},
          {ID_DND_30_MIN, "Ne pas déranger pendant 30 min", true},
          {ID_DND_1_HOUR, "Ne pas déranger pendant 1 h", true},
          {ID_DND_2_HOURS, "Ne pas déranger pendant 2 h", true},
          {ID_DND_UNTIL_OFF, "&Ne pas déranger jusqu'à désactivation\tCtrl+Shift+N", true},
          {ID_DND_OFF, "Désactiver « Ne pas déranger »"}}},
        {"&Affichage",
         {{ID_VIEW_STATUS_BAR, "Barre d'é&tat", true},
          {ID_VIEW_TAB_BAR, "Barre d'onglets", true}}},
        {"Fe&nètres",
         {{ID_WINDOW_CASCADE, "Ca&scade"},
          {ID_WINDOW_TILE_HORZ, "Mosaïque &Horizontale\tCtrl+H"},
          {ID_WINDOW_TILE_VERT, "Mosaïque Ver&ticale\tCtrl+T"},
          {ID_WINDOW_MANAGE, "Arran&ger les Fenètres\tCtrl+G"},
          {ID_WINDOW_ARRANGE, "&Réorganiser les Icônes"},
          {},
          {ID_WINDOW_NEXT, "Fenètre &Suivante\tF6"},
          {ID_WINDOW_PREVIOUS, "Fenètre &Précédente\tCrtl+F6"},
          {},
          {ID_WINDOW_FULLSCREEN, "Plein Ecran\tAlt+Enter", true}}},
        {"&?", {{ID_APP_ABOUT, "&A propos de VuroClient3..."}}},
    };
    return menu;
}

const MenuTable& FilesMenu()
{
    // This table uses the framework's standard command numbers. ID_APP_EXIT and ID_APP_ABOUT are
    // the same commands as in MainMenu, and ID_WINDOW_TILE has the same value as
    // ID_WINDOW_TILE_HORZ.
    static const MenuTable menu = {
        {"&File",
         {{ID_FILE_NEW, "&New\tCtrl+N"},
          {ID_FILE_OPEN, "&Open...\tCtrl+O"},
          {ID_FILE_CLOSE, "&Close"},
          {ID_FILE_SAVE, "&Save\tCtrl+S"},
          {ID_FILE_SAVE_AS, "Save &As..."},
          {},
          {ID_FILE_MRU_FILE1, "Recent File"},
          {},
          {ID_APP_EXIT, "E&xit"}}},
        {"&Edit",
         {{ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
          {},
          {ID_EDIT_CUT, "Cu&t\tCtrl+X"},
          {ID_EDIT_COPY, "&Copy\tCtrl+C"},
          {ID_EDIT_PASTE, "&Paste\tCtrl+V"}}},
        {"&View",
         {{ID_VIEW_TOOLBAR, "&Toolbar", true},
          {ID_VIEW_STATUS_BAR, "&Status Bar", true}}},
        {"&Window",
         {{ID_WINDOW_NEW, "&New Window"},
          {ID_WINDOW_CASCADE, "&Cascade"},
          {ID_WINDOW_TILE, "&Tile"},
          {ID_WINDOW_ARRANGE, "&Arrange Icons"}}},
        {"&Help", {{ID_APP_ABOUT, "&About VuroClient3..."}}},
    };
    return menu;
}

const std::vector<AcceleratorEntry>& MainAccelerators()
{
    // These bindings repeat the shortcut texts shown in MainMenu's labels, so changing a key means
    // editing both tables. Full screen is bound twice, to Alt+Return and Alt+Enter, which covers
    // both Return and keypad Enter. ID_SHOW_DEBUG has a binding but no menu item. Ctrl+Shift+N is
    // bound to ID_DND_TOGGLE, although the label that shows it belongs to ID_DND_UNTIL_OFF.
    static const std::vector<AcceleratorEntry> table = {
        {ID_CONNECT_NEW_ROOM, "Ctrl+A"},
        {ID_DISCONNECT, "Ctrl+D"},
        {ID_AUTO_UPDATE, "Ctrl+M"},
        {ID_APP_EXIT, "Ctrl+Q"},
        {ID_CONNECTION_SETTINGS, "Ctrl+P"},
        {ID_GENERAL_OPTIONS, "Ctrl+O"},
        {ID_WINDOW_TILE_HORZ, "Ctrl+H"},
        {ID_WINDOW_TILE_VERT, "Ctrl+T"},
        {ID_WINDOW_MANAGE, "Ctrl+G"},
        {ID_WINDOW_NEXT, "F6"},
        {ID_WINDOW_PREVIOUS, "Ctrl+F6"},
        {ID_WINDOW_FULLSCREEN, "Alt+Return"},
        {ID_WINDOW_FULLSCREEN, "Alt+Enter"},
        {ID_SHOW_DEBUG, "Ctrl+Shift+Alt+D"},
        {ID_DND_TOGGLE, "Ctrl+Shift+N"},
    };
    return table;
}

} // namespace res
