#pragma once

// Command and control numbers. The framework's standard commands keep their standard numbers;
// the console bar's controls send their own control numbers as commands.

// File
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_CLOSE = 57602;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_FILE_PRINT_SETUP = 57606;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;
constexpr int ID_FILE_NEW_FRAME = 57613;
constexpr int ID_FILE_MRU_FILE1 = 57616;
constexpr int ID_FILE_MRU_LAST = 57631;

// Edit
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_EDIT_REDO = 57644;

// Application and window
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;

// Bars
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_STATUS_BAR = 59393;

// The console bar's controls
constexpr int IDC_ADD_PAGE = 1000;
constexpr int IDC_DELETE_PAGE = 1001;
constexpr int IDC_EDIT_PAGE = 1015;
constexpr int IDC_SHOW_EFFECT = 1018;
constexpr int IDC_EXPORT_IMAGE = 1019;
constexpr int IDC_SAVE_IFS = 1020;
constexpr int IDC_IMPORT_IFS = 1021;
constexpr int IDC_WEB_SITE = 1023;
constexpr int IDC_ONLINE_HELP = 1025;

// Menu "设置"
constexpr int ID_IMAGE_SETTINGS = 32772;

// Menu "视图"
constexpr int ID_VIEW_IFS_INFO = 32773;
constexpr int ID_VIEW_COLOUR_PREVIEW = 32777;

// Menu "文件", the program's own
constexpr int ID_FILE_EXPORT_COLOUR = 32774;
constexpr int ID_FILE_EXPORT_FLAME = 32778;
constexpr int ID_FILE_EXPORT_FRAMES = 32779;

// Menu "编辑", the program's own: the document's rule of choosing maps and the probabilities
constexpr int ID_EDIT_USE_PROBABILITIES = 32775;
constexpr int ID_EDIT_PROBABILITIES_BY_AREA = 32776;
