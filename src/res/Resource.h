/*
 * Gathers the numeric identifiers shared by the menu tables, the accelerators, the status bar and
 * the form windows. They are inline constexpr ints in namespace res, so every file that includes
 * this header sees the same definition. Templates and frames use values from 100 to 128, the
 * program's own commands 32771 to 32845, framework commands 57344 and up, and form controls 1000
 * and up. Control numbers are unique only within one form, and several names share one value, so a
 * number must be looked up in the form it belongs to.
 */
#pragma once

// Resource identifiers: menus, commands, dialog templates, strings and the
// controls the windows are built from. Each control's objectName is its
// identifier, so tests and code find controls by these numbers.
namespace res {

// Menus, templates and frames.
inline constexpr int IDR_MAINFRAME = 128;
// 100 is the about box's template; its controls are the 1001 to 1006 values below.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDR_VUROSALONSVIEW = 103;    // room directory
inline constexpr int IDR_VUROCONNECTESVIEW = 106; // connected users
inline constexpr int IDR_VUROAMISVIEW = 116;      // friends
inline constexpr int IDR_VUROSALONVIEW = 118;     // room
inline constexpr int IDR_VUROPVVIEW = 120;        // private dialogue
inline constexpr int IDR_VURODEBUGVIEW = 122;     // debug
// 124 is also the number of the menu that FilesMenu returns.
inline constexpr int IDR_VUROFILESVIEW = 124;     // file transfers (has menu 124)
inline constexpr int IDD_VUROFILES_FORM = 123;

// Commands of menu 128 and the accelerator table.
inline constexpr int ID_CONNECT_NEW_ROOM = 32776;
inline constexpr int ID_DISCONNECT = 32773;
inline constexpr int ID_AUTO_UPDATE = 32774;
// Both MainMenu and FilesMenu list this value, so their quit items send the same command.
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_AUTO_EJECT = 32803;
inline constexpr int ID_OPEN_LOGS_FOLDER = 32810;
inline constexpr int ID_CONNECTION_SETTINGS = 32777;
inline constexpr int ID_GENERAL_OPTIONS = 32795;
// 59393 is also AFX_IDW_STATUS_BAR below, so the status bar's command and the bar itself share one
// number.
inline constexpr int ID_VIEW_STATUS_BAR = 59393;
inline constexpr int ID_VIEW_TAB_BAR = 32779;
// The four window-arranging commands 57649 to 57652 are framework values that FilesMenu uses too.
inline constexpr int ID_WINDOW_CASCADE = 57650;
inline constexpr int ID_WINDOW_TILE_HORZ = 57651;
inline constexpr int ID_WINDOW_TILE_VERT = 57652;
inline constexpr int ID_WINDOW_ARRANGE = 57649;
// The program's own window commands run consecutively from 32780 to 32783.
inline constexpr int ID_WINDOW_MANAGE = 32780;
inline constexpr int ID_WINDOW_NEXT = 32781;
inline constexpr int ID_WINDOW_PREVIOUS = 32782;
inline constexpr int ID_WINDOW_FULLSCREEN = 32783;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_SHOW_DEBUG = 32771;
// This value appears in no menu or accelerator table.
inline constexpr int ID_CONNECTION_PROMPT = 32772; // status prompt only
// "Ne pas déranger" (menu "&Option" and the tray icon's menu).
inline constexpr int ID_DND_30_MIN = 32840;
// The do-not-disturb commands run consecutively from 32840 to 32845.
inline constexpr int ID_DND_1_HOUR = 32841;
inline constexpr int ID_DND_2_HOURS = 32842;
inline constexpr int ID_DND_UNTIL_OFF = 32843;
inline constexpr int ID_DND_OFF = 32844;
// Only the accelerator table binds this command; no menu item uses it.
inline constexpr int ID_DND_TOGGLE = 32845; // the shortcut: on until turned off, or off

// Standard framework commands of menu 124.
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_CLOSE = 57602;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_FILE_MRU_FILE1 = 57616;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_WINDOW_NEW = 57648;
// Same value as ID_WINDOW_TILE_HORZ (57651), so both labels send one command.
inline constexpr int ID_WINDOW_TILE = 57651;

// Status bar panes.
inline constexpr int ID_SEPARATOR = 0;
// The indicator panes use framework values; the separator above is 0, unlike any other identifier
// here.
inline constexpr int ID_INDICATOR_CONNECTED = 59142;
inline constexpr int ID_INDICATOR_CAPS = 59137;
inline constexpr int ID_INDICATOR_NUM = 59138;
inline constexpr int ID_INDICATOR_SCRL = 59139;
// Same value as ID_VIEW_STATUS_BAR.
inline constexpr int AFX_IDW_STATUS_BAR = 59393;

// Strings.
inline constexpr int IDP_SOCKETS_INIT_FAILED = 104;
inline constexpr int IDP_RICHEDIT_INIT_FAILED = 105;
inline constexpr int IDS_MAINFRAME_DOC = 129;
// Framework strings start at 57344, the bottom of the framework range.
inline constexpr int AFX_IDS_APP_TITLE = 57344;
inline constexpr int AFX_IDS_IDLEMESSAGE = 57345;

// About box controls.
inline constexpr int IDC_ABOUT_ICON = 1001;
inline constexpr int IDC_ABOUT_VERSION = 1002;
inline constexpr int IDC_ABOUT_CREDITS = 1003;
inline constexpr int IDC_ABOUT_NOTICE = 1004;
inline constexpr int IDC_ABOUT_APOLOGY = 1005;
inline constexpr int IDC_ABOUT_THANKS = 1006;
// IDOK is 1, far below the 1000-and-up control range.
inline constexpr int IDOK = 1;

// Room form (template 117).
inline constexpr int IDD_VUROSALON_FORM = 117;
// 1000 is also the list control in the room directory, friends, connected users and file transfer
// forms, so it names a control only within its own form.
inline constexpr int IDC_ROOM_MEMBERS = 1000;
inline constexpr int IDC_ROOM_DIALOGUE_GROUP = 1034;
inline constexpr int IDC_ROOM_MEMBERS_GROUP = 1035;
inline constexpr int IDC_ROOM_TEXT = 1036;
// The room form's numbers have gaps (1037, 1038, 1044, 1047, 1048), so the next free value is not
// simply the last one plus one.
inline constexpr int IDC_ROOM_NO_PRIVATE = 1039;
inline constexpr int IDC_ROOM_INPUT = 1040;
inline constexpr int IDC_ROOM_SEND = 1041;
inline constexpr int IDC_ROOM_COLOUR = 1042;
inline constexpr int IDC_ROOM_MODE = 1043;
inline constexpr int IDC_ROOM_COUNTS = 1045;
inline constexpr int IDC_ROOM_SORT_LABEL = 1046;
inline constexpr int IDC_ROOM_SORT_PSEUDO = 1049;
inline constexpr int IDC_ROOM_SORT_SEX = 1050;
inline constexpr int IDC_ROOM_IGNORE = 1051;
inline constexpr int IDC_ROOM_DIALOGUE = 1052;
inline constexpr int IDC_ROOM_REPORT = 1053;

// Room directory form (template 102).
inline constexpr int IDD_VUROSALONS_FORM = 102;
// This value is 1000 again, the same number as the room members list.
inline constexpr int IDC_SALONS_LIST = 1000;
inline constexpr int IDC_SALONS_PERMANENT = 1016;
inline constexpr int IDC_SALONS_PUBLIC = 1017;
inline constexpr int IDC_SALONS_JOIN = 1018;
inline constexpr int IDC_SALONS_TYPE_PUBLIC = 1019;
inline constexpr int IDC_SALONS_TYPE_PRIVATE = 1020;
inline constexpr int IDC_SALONS_NAME = 1021;
inline constexpr int IDC_SALONS_CREATE = 1022;
inline constexpr int IDC_SALONS_PRIVATE_JOIN = 1023;
inline constexpr int IDC_SALONS_LIST_GROUP = 1027;
inline constexpr int IDC_SALONS_STATUS = 1028;
inline constexpr int IDC_SALONS_CREATE_GROUP = 1029;
inline constexpr int IDC_SALONS_TYPE_LABEL = 1030;
inline constexpr int IDC_SALONS_NAME_LABEL = 1031;
inline constexpr int IDC_SALONS_PRIVATE_GROUP = 1032;
inline constexpr int IDC_SALONS_PRIVATE_NAME = 1033;
// 1095 stands apart from this form's 1016 to 1033 run.
inline constexpr int IDC_SALONS_PRIVATE_LABEL = 1095;

// Private dialogue form (template 119).
inline constexpr int IDD_VUROPV_FORM = 119;
// The private dialogue reuses the room form's numbers 1040 to 1043 and 1051 for input, send,
// colour, mode and ignore.
inline constexpr int IDC_PV_INPUT = 1040;
inline constexpr int IDC_PV_SEND = 1041;
inline constexpr int IDC_PV_COLOUR = 1042;
inline constexpr int IDC_PV_MODE = 1043;
inline constexpr int IDC_PV_IGNORE = 1051;
inline constexpr int IDC_PV_END = 1058;
inline constexpr int IDC_PV_GROUP = 1060;
inline constexpr int IDC_PV_TIMES = 1061;
inline constexpr int IDC_PV_ADD_FRIEND = 1062;
// 1063 and 1064 are also the friends form's profile and mail buttons.
inline constexpr int IDC_PV_PROFILE = 1063;
inline constexpr int IDC_PV_MAIL = 1064;
inline constexpr int IDC_PV_OPTIONS_GROUP = 1088;
inline constexpr int IDC_PV_TEXT = 1093;

// Friends form (template 101).
inline constexpr int IDD_VUROAMIS_FORM = 101;
inline constexpr int IDC_AMIS_LIST = 1000;
inline constexpr int IDC_AMIS_STATE_EDIT = 1005;
inline constexpr int IDC_AMIS_MAIL = 1064;
inline constexpr int IDC_AMIS_PROFILE = 1063;
// 1065 is also IDC_CONNECTES_GROUP in the connected users form.
inline constexpr int IDC_AMIS_ALIASES = 1065;
inline constexpr int IDC_AMIS_GROUP = 1081;
inline constexpr int IDC_AMIS_OWN_LABEL = 1082;
inline constexpr int IDC_AMIS_BROADCAST = 1084;
inline constexpr int IDC_AMIS_BUSY = 1085;
inline constexpr int IDC_AMIS_DIALOGUE = 1086;
// 1088 is also IDC_PV_OPTIONS_GROUP in the private dialogue form.
inline constexpr int IDC_AMIS_OPTIONS_GROUP = 1088;
inline constexpr int IDC_AMIS_FRIENDS_PAGE = 1089;
inline constexpr int IDC_AMIS_MAILBOX = 1091;
inline constexpr int IDC_AMIS_STATE_LABEL = 1096;
inline constexpr int IDC_AMIS_OWN_STATE = 1124;

// Connected users form (template 105).
inline constexpr int IDD_VUROCONNECTES_FORM = 105;
inline constexpr int IDC_CONNECTES_LIST = 1000;
// 1018 matches IDC_SALONS_JOIN, and 1086 below matches IDC_AMIS_DIALOGUE.
inline constexpr int IDC_CONNECTES_JOIN = 1018;
inline constexpr int IDC_CONNECTES_GROUP = 1065;
inline constexpr int IDC_CONNECTES_STATUS = 1070;
inline constexpr int IDC_CONNECTES_PARAMS_LABEL = 1071;
inline constexpr int IDC_CONNECTES_SEARCH_GROUP = 1072;
inline constexpr int IDC_CONNECTES_KIND = 1073;
inline constexpr int IDC_CONNECTES_AGE_LABEL = 1074;
inline constexpr int IDC_CONNECTES_TEXT = 1075;
inline constexpr int IDC_CONNECTES_MIN_LABEL = 1076;
inline constexpr int IDC_CONNECTES_SEX_LABEL = 1077;
inline constexpr int IDC_CONNECTES_AGE = 1078;
inline constexpr int IDC_CONNECTES_SEX = 1079;
inline constexpr int IDC_CONNECTES_SEARCH = 1080;
inline constexpr int IDC_CONNECTES_DIALOGUE = 1086;

// File transfer form.
inline constexpr int IDC_STATIC = -1;
// Controls given -1 above are never looked up by number, since they all share it; the files list
// is 1000 like the other forms' main lists.
inline constexpr int IDC_FILES_LIST = 1000;

} // namespace res
