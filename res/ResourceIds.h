#pragma once

// Resource ids shared by the program and its language modules. A language
// module is built from forms and string tables that carry these numbers, so
// none of them may change.

// Standard dialog buttons.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Main frame: menu, accelerators, icon and the frame's string.
constexpr int IDR_MAINFRAME = 128;
// Document template string ("\nVomar\nVomar\n\n\nVomar.Document\nVomar Document").
constexpr int IDR_VOMARTYPE = 129;
// Status bar window id.
constexpr int IDW_STATUS_BAR = 59393;

// ---------------------------------------------------------------- strings
constexpr int IDS_DOC_TEMPLATE = 129;
constexpr int IDS_RESOURCE_DLL_ERROR = 130; // also in the executable itself
constexpr int IDS_CHILD_CAPTION = 133;

// List view column headings, columns 0 to 6.
constexpr int IDS_COLUMN_INDEX = 134;
constexpr int IDS_COLUMN_ABSOLUTE_TIME = 135;
constexpr int IDS_COLUMN_TIME_STAMP = 136;
constexpr int IDS_COLUMN_PORT = 137;
constexpr int IDS_COLUMN_VALUE = 138;
constexpr int IDS_COLUMN_ASCII = 139;
constexpr int IDS_COLUMN_TIME_BASE = 140;
constexpr int IDS_COLUMN_FIRST = IDS_COLUMN_INDEX;
constexpr int IDS_COLUMN_COUNT = 7;

// The frames layout ("Rahmen"): its status pane text, its column headings,
// the words of its cells and the status bar's frame counts.
constexpr int IDS_STATUS_FRAMES_LAYOUT = 300; // pane 2, layout "Rahmen"
constexpr int IDS_FRAME_COLUMN_FIRST = 301;   // 301-309: the headings in column order
constexpr int IDS_FRAME_COLUMN_COUNT = 9;
constexpr int IDS_FRAME_CRC_OK = 310;
constexpr int IDS_FRAME_CRC_BAD = 311; // %1: the CRC bytes the frame should carry
constexpr int IDS_FRAME_NO_ANSWER = 312;
constexpr int IDS_FRAME_BROADCAST = 313;
constexpr int IDS_FRAME_EXCEPTION = 314; // %1: the exception's code and name
constexpr int IDS_STATUS_FRAMES = 315;   // printf %d %d: port, frames
constexpr int IDS_STATUS_FRAMES_MODBUS =
    316; // printf %d %d %d %d: port, frames, CRC errors, no answer

constexpr int IDS_FILE_OPEN_ERROR = 143; // one number: the file error cause
constexpr int IDS_PRINT_PAGE = 146;      // format with the page number
constexpr int IDS_PRINT_TITLE = 147;     // left part of the printed header
constexpr int IDS_HELP_FILE_NAME = 148;
constexpr int IDS_SAME_INTERFACE = 149;

// Status bar panes. IDS_STATUS_STOPPED, IDS_STATUS_HORIZONTAL,
// IDS_STATUS_PURE_HEX and IDS_STATUS_BUFFER_FILL are also the panes'
// indicator ids and fix the panes' widths.
constexpr int IDS_STATUS_HORIZONTAL = 150;  // pane 2, layout "Horizontal"
constexpr int IDS_STATUS_VERTICAL = 151;    // pane 2, layout "Vertikal"
constexpr int IDS_STATUS_STOPPED = 152;     // pane 1, capture stopped
constexpr int IDS_STATUS_RUNNING = 153;     // pane 1, capture running
constexpr int IDS_STATUS_ASCII = 154;       // pane 3, "ASCII-Anzeige"
constexpr int IDS_STATUS_HEX = 155;         // pane 3, "Hexadezimal"
constexpr int IDS_STATUS_PURE_HEX = 156;    // pane 3, "Reine Hexanzeige"
constexpr int IDS_STATUS_BUFFER_FILL = 171; // pane 4, format with one double

constexpr int IDS_MAINFRAME_CREATE_FAILED = 157;
constexpr int IDS_STATUSBAR_CREATE_FAILED = 158;
constexpr int IDS_FIRST_PORT_OPEN_FAILED = 159;
constexpr int IDS_SECOND_PORT_OPEN_FAILED = 160;
constexpr int IDS_FIFO_WARNING = 161;
constexpr int IDS_FIFO_READ_FAILED = 162;
constexpr int IDS_OVERRUN = 165;
constexpr int IDS_RX_OVERFLOW = 166;
// vomar-capture's last words on a capture that lost data.
constexpr int IDS_CAPTURE_DATA_LOST = 270; // %1 overflow and overrun records in the capture
constexpr int IDS_CAPTURE_TOO_FAST = 271;  // %1 records that came faster than the intake took
constexpr int IDS_LANGUAGE_CHANGED = 172;
constexpr int IDS_DOC_TITLE = 173;
constexpr int IDS_LOG_RECORDS_DROPPED = 174; // one number: records not logged
// About box: the priority the port readers got (IDS_READER_PRIORITY fills
// %s with it, as "SCHED_FIFO 10" or "nice -10"), or none above normal
// (IDS_READER_PRIORITY_NORMAL).
constexpr int IDS_READER_PRIORITY = 182;
constexpr int IDS_READER_PRIORITY_NORMAL = 183;

// Capture memory and log file failures.
constexpr int IDS_BUFFER_SIZE_TOO_LARGE = 179; // two numbers: size asked, size used
constexpr int IDS_LOG_WRITE_FAILED = 180;      // two texts: log file path, system's reason
// Port failures. The hints follow IDS_FIRST_PORT_OPEN_FAILED or
// IDS_SECOND_PORT_OPEN_FAILED.
constexpr int IDS_DEVICE_VANISHED = 175; // %1 the COM port, %2 its device path
constexpr int IDS_HINT_DIALOUT = 176;    // EACCES: the group dialout
constexpr int IDS_HINT_PORT_BUSY = 177;  // EBUSY: another program has the port
constexpr int IDS_LINE_NOT_TAKEN = 178;  // %1 the setting asked for, %2 the one held

// Port settings: the devices of COM1 to COM4.
constexpr int IDS_DEVICE_NOT_ABSOLUTE = 190; // one text: the port, "COM1"
constexpr int IDS_DEVICE_DEFAULT = 191;      // one text: the default device
// The line above the Devices dialog when it comes up by itself at the first
// start.
constexpr int IDS_FIRST_START_DEVICES = 220;

// Line events, the find bar and the time between two selected records.
constexpr int IDS_STATUS_SPAN = 193;      // printf %s %d %d: the time, first and last port
constexpr int IDS_FIND_HEX = 194;         // label of the hex field
constexpr int IDS_FIND_CHARS = 195;       // label of the character field
constexpr int IDS_FIND_EITHER_PORT = 196; // the port choice "either"
constexpr int IDS_FIND_NOT_FOUND = 197;
constexpr int IDS_NO_LINE_EVENT = 198;
constexpr int IDS_FIND_WRAPPED = 199;
constexpr int IDS_FIND_CHARS_TIP = 231;  // tooltip of the character field: its escapes
constexpr int IDS_FIND_BAD_ESCAPE = 232; // a backslash that starts no escape
constexpr int IDS_FIND_NO_BYTE = 233;    // a character the code page has no byte for
// Port settings: a bad "Other rate", %1 and %2 its limits.
constexpr int IDS_OTHER_RATE_RANGE = 230;

// Following the newest record, and how far the view is behind the capture.
constexpr int IDS_FOLLOW = 200;          // the view's button that resumes following
constexpr int IDS_FOLLOW_TIP = 201;      // its tooltip
constexpr int IDS_VIEW_BEHIND = 202;     // printf %s: the records, digits grouped
constexpr int IDS_VIEW_BEHIND_ONE = 203; // the same for one record
constexpr int IDS_DIGIT_GROUP = 204;     // the separator of digit groups

// A port's status pane: open with its device and line setting, not open,
// or showing records loaded from a file; each ends with the line events.
// The tooltips of a port the user stopped and of a loaded file.
constexpr int IDS_STATUS_PORT_OPEN = 205;     // printf %d %s %s %d: port, device, line, events
constexpr int IDS_STATUS_PORT_NOT_OPEN = 206; // printf %d %d: the port, its line events
constexpr int IDS_STATUS_PORT_FILE = 207;     // printf %d %d: the port, its line events
constexpr int IDS_PORT_STOPPED_TIP = 208;
constexpr int IDS_PORT_FILE_TIP = 209; // printf %s: the file

// Files from outside: not a regular file (%1 the file); a help file shown
// up to its bound (%1 the file, %2 the bound in bytes); records of a loaded
// file no capture can hold (%1 all of them, %2 the file, %3 to %5 those
// with a bad port, value or time).
constexpr int IDS_NOT_REGULAR_FILE = 240;
constexpr int IDS_HELP_FILE_CUT = 241;
constexpr int IDS_LOAD_RECORDS_DAMAGED = 242;
// A line setting in the settings file that no port takes: %1 key=value,
// %2 its section, %3 the settings file.
constexpr int IDS_BAD_LINE_SETTING = 243;
// OEM.BMP cannot be shown: %1 the file, %2 the reason, the system's or one
// of the five after it (%1 in 247 and 248 the file's number).
constexpr int IDS_OEM_BITMAP_FAILED = 244;
constexpr int IDS_OEM_BITMAP_NOT_BMP = 245;
constexpr int IDS_OEM_BITMAP_TRUNCATED = 246;
constexpr int IDS_OEM_BITMAP_PLANES = 247;
constexpr int IDS_OEM_BITMAP_BITS = 248;
constexpr int IDS_OEM_BITMAP_COMPRESSED = 249;
// The first and the second interface, naming a port in a message's list.
constexpr int IDS_FIRST_INTERFACE = 250;
constexpr int IDS_SECOND_INTERFACE = 251;

// Frames: the frame gap typed is not a whole number of microseconds within
// its limits (%1 and %2); the automatic gap's radio (%1 its microseconds,
// %2 the line, "9600 8N1"); Export for Wireshark's file type in the chooser,
// its message for a capture without records, and its status bar line after
// a file was written (%1 the frames, %2 the file).
constexpr int IDS_FRAME_GAP_RANGE = 320;
constexpr int IDS_FRAME_GAP_AUTO = 321;
constexpr int IDS_EXPORT_FILTER = 322;
constexpr int IDS_EXPORT_NOTHING = 323;
constexpr int IDS_EXPORT_DONE = 324;

// The ids of the standard prompts of data entry and file access, carried by
// every language module; "%1" and "%2" are their inserts. Bounds, not ids.
constexpr int kStandardPromptFirst = 61440;
constexpr int kStandardPromptLast = 61951;
// Standard data-exchange prompts.
constexpr int IDS_PARSE_INT = 61712;       // whole number
constexpr int IDS_PARSE_INT_RANGE = 61714; // two limits
constexpr int IDS_PARSE_UINT = 61719;      // positive whole number

// Capture files: a loaded file held more records than the buffer ("%1"
// records left out, "%2" the buffer size); the capture files chosen exist
// already ("%1" their names, one per line).
constexpr int IDS_LOAD_RECORDS_LEFT_OUT = 184;
constexpr int IDS_CAPTURE_REPLACE = 186;
// The standard prompts of a file access that failed part-way: "%1" the file.
constexpr int IDS_FILE_DISK_FULL = 61730;
constexpr int IDS_FILE_READ_ERROR = 61733;
constexpr int IDS_FILE_WRITE_ERROR = 61734;

// The settings file exists but cannot be read: "%1" the file, "%2" the
// system's reason.
constexpr int IDS_SETTINGS_UNREADABLE = 181;

// The executable's own strings, shown while loading the OEM bitmap, before
// any language module is loaded.
constexpr int IDS_BMP_OPEN_FAILED = 1000;
constexpr int IDS_BMP_NOT_LOADABLE = 1001;
constexpr int IDS_BMP_INVALID = 1002;
constexpr int IDS_BMP_PLANES = 1003;
constexpr int IDS_BMP_BITS_PER_PIXEL = 1004;
constexpr int IDS_BMP_COMPRESSED = 1005;

// Printing: the table layout of an empty capture (IDS_PRINT_NOTHING), and a
// printout to a file that cannot be written ("%1" its path; the standard
// write prompt, IDS_FILE_WRITE_ERROR).
constexpr int IDS_PRINT_NOTHING = 185;
constexpr int IDS_PRINT_FILE_FAILED = 61734;

// ---------------------------------------------------------------- dialogs
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_TIME_BASE = 130;
constexpr int IDD_PORT_SETTINGS = 131;
constexpr int IDD_TRIGGER = 132;
constexpr int IDD_BUFFER_SIZE = 133;
constexpr int IDD_HELP_TEXT = 137;
constexpr int IDD_LOGGING = 138;
constexpr int IDD_LANGUAGE = 145;
constexpr int IDD_DEVICES = 146;
constexpr int IDD_FRAMES = 147;

// ------------------------------------------------------- menu commands
constexpr int ID_PORT_SETTINGS = 32771;
constexpr int ID_TIME_BASE = 32773;
constexpr int ID_BUFFER_SIZE = 32775;
constexpr int ID_DISPLAY_HEX = 32779;      // checked: "Hexadezimal"
constexpr int ID_DISPLAY_PURE_HEX = 32780; // checked: "Reine Hexanzeige"
constexpr int ID_CAPTURE_STOP = 32782;     // checked: capture stopped
constexpr int ID_CAPTURE_CLEAR = 32784;
constexpr int ID_ARRANGE_VERTICAL = 32785;   // checked: layout "Vertikal"
constexpr int ID_ARRANGE_HORIZONTAL = 32786; // checked: layout "Horizontal"
constexpr int ID_DISPLAY_ASCII = 32787;      // checked: "ASCII-Anzeige"
constexpr int ID_ARRANGE_FRAMES = 32788;     // checked: layout "Rahmen"
constexpr int ID_TRIGGER_SETTINGS = 32790;
constexpr int ID_CAPTURE_SAVE = 32791;
constexpr int ID_CAPTURE_LOAD = 32792;
constexpr int ID_HELP_TEXT = 32795;
constexpr int ID_LOGGING = 32796;
constexpr int ID_LANGUAGE = 32797;
constexpr int ID_NEXT_LINE_EVENT = 32800;
constexpr int ID_PREV_LINE_EVENT = 32801;
constexpr int ID_FIND = 32802;
constexpr int ID_FIND_NEXT = 32803;
constexpr int ID_FIND_PREV = 32804;
constexpr int ID_FRAME_SETTINGS = 32810;
constexpr int ID_EXPORT_PCAPNG = 32811;

// Standard commands a menu may carry.
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_PRINT_SETUP = 57606;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_DIRECT = 57608;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;
constexpr int ID_EDIT_CLEAR_ALL = 57633;
constexpr int ID_EDIT_COPY = 57634;       // the view's selection as text, to the clipboard
constexpr int ID_EDIT_SELECT_ALL = 57642; // every record of the view
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665; // Quit: closes the main window like its close box

// ----------------------------------------- main frame's window messages
constexpr unsigned WM_USER = 0x0400;
constexpr unsigned WM_RECEIVEDCHAR = WM_USER + 10;
constexpr unsigned WM_SHOWRECORDS = WM_USER + 20;
constexpr unsigned WM_UPDATEVIEW = WM_USER + 21;
constexpr unsigned WM_CLEARVIEW = WM_USER + 22;

// ------------------------------------------------------------ controls
// Ids are unique only within their dialog, so each carries its dialog's name.

// Port settings dialog (IDD_PORT_SETTINGS): baud rates, one group.
constexpr int IDC_PORT_BAUD_50 = 1008;
constexpr int IDC_PORT_BAUD_75 = 1009;
constexpr int IDC_PORT_BAUD_110 = 1010;
constexpr int IDC_PORT_BAUD_150 = 1011;
constexpr int IDC_PORT_BAUD_300 = 1012;
constexpr int IDC_PORT_BAUD_600 = 1013;
constexpr int IDC_PORT_BAUD_1200 = 1014;
constexpr int IDC_PORT_BAUD_2400 = 1015;
constexpr int IDC_PORT_BAUD_4800 = 1016;
constexpr int IDC_PORT_BAUD_9600 = 1017;
constexpr int IDC_PORT_BAUD_19200 = 1018;
constexpr int IDC_PORT_BAUD_38400 = 1019;
constexpr int IDC_PORT_BAUD_57600 = 1020;
constexpr int IDC_PORT_BAUD_115200 = 1021;
constexpr int IDC_PORT_BAUD_FIRST = IDC_PORT_BAUD_50;
constexpr int IDC_PORT_BAUD_LAST = IDC_PORT_BAUD_115200;
// The rate of each baud radio, from IDC_PORT_BAUD_FIRST on.
constexpr int kPortBaudRates[] = {50,   75,   110,  150,   300,   600,   1200,
                                  2400, 4800, 9600, 19200, 38400, 57600, 115200};
static_assert(sizeof(kPortBaudRates) / sizeof(kPortBaudRates[0]) ==
              IDC_PORT_BAUD_LAST - IDC_PORT_BAUD_FIRST + 1);

constexpr int IDC_PORT_DATA_8 = 1023;
constexpr int IDC_PORT_DATA_7 = 1024;
constexpr int IDC_PORT_STOP_1 = 1026;
constexpr int IDC_PORT_STOP_2 = 1027;
constexpr int IDC_PORT_PARITY_NONE = 1029;
constexpr int IDC_PORT_PARITY_EVEN = 1030;
constexpr int IDC_PORT_PARITY_ODD = 1031;
constexpr int IDC_PORT_RTS = 1032;
constexpr int IDC_PORT_DTR = 1043;
constexpr int IDC_PORT_FIRST_COM1 = 1045;
constexpr int IDC_PORT_FIRST_COM2 = 1046;
constexpr int IDC_PORT_FIRST_COM3 = 1047;
constexpr int IDC_PORT_FIRST_COM4 = 1048;
constexpr int IDC_PORT_SECOND_COM1 = 1050;
constexpr int IDC_PORT_SECOND_COM2 = 1051;
constexpr int IDC_PORT_SECOND_COM3 = 1052;
constexpr int IDC_PORT_SECOND_COM4 = 1053;
constexpr int IDC_PORT_HELP = 1054;
constexpr int IDC_PORT_DATA_DISPLAY = 1055;
constexpr int IDC_PORT_REFRESH_MS = 1059;
constexpr int IDC_PORT_REFRESH_MS_SPIN = 1060;
constexpr int IDC_PORT_REFRESH_CHARS = 1061;
constexpr int IDC_PORT_REFRESH_CHARS_SPIN = 1062;
// The devices button and the rate that no baud radio offers.
constexpr int IDC_PORT_DEVICES = 1070;
constexpr int IDC_PORT_OTHER_RATE = 1071;

// Devices dialog (IDD_DEVICES): the device of COM1 to COM4, editable lists.
constexpr int IDC_DEVICE_COM1 = 1072;
constexpr int IDC_DEVICE_COM4 = 1075;

// Trigger dialog (IDD_TRIGGER).
constexpr int IDC_TRIGGER_PORT_1 = 1033;
constexpr int IDC_TRIGGER_PORT_2 = 1034;
constexpr int IDC_TRIGGER_START_CHARS = 1035;
constexpr int IDC_TRIGGER_START_HEX = 1036;
constexpr int IDC_TRIGGER_STOP_CHARS = 1037;
constexpr int IDC_TRIGGER_STOP_HEX = 1038;
constexpr int IDC_TRIGGER_ENABLED = 1039;

// The help button of the trigger, logging, buffer size and time base dialogs.
constexpr int IDC_HELP_BUTTON = 1047;

// Help text dialog (IDD_HELP_TEXT).
constexpr int IDC_HELP_TEXT = 1042;

// Logging dialog (IDD_LOGGING).
constexpr int IDC_LOG_ON_TRIGGER = 1049;
constexpr int IDC_LOG_ON_OVERFLOW = 1050;
constexpr int IDC_LOG_ENABLED = 1051;

// Buffer size dialog (IDD_BUFFER_SIZE).
constexpr int IDC_BUFFER_SIZE = 1040;

// Time base dialog (IDD_TIME_BASE): one radio per time base 0 to 6.
constexpr int IDC_TIME_BASE_0 = 1007;
constexpr int IDC_TIME_BASE_1 = 1000;
constexpr int IDC_TIME_BASE_2 = 1001;
constexpr int IDC_TIME_BASE_3 = 1002;
constexpr int IDC_TIME_BASE_4 = 1003;
constexpr int IDC_TIME_BASE_5 = 1004;
constexpr int IDC_TIME_BASE_6 = 1005;
// The radio of each time base, indexed by the time base.
constexpr int kTimeBaseRadios[] = {IDC_TIME_BASE_0, IDC_TIME_BASE_1, IDC_TIME_BASE_2,
                                   IDC_TIME_BASE_3, IDC_TIME_BASE_4, IDC_TIME_BASE_5,
                                   IDC_TIME_BASE_6};

// Frames dialog (IDD_FRAMES): the gap, automatic or the value typed in
// microseconds (one group), and the protocol (another group); the help
// button is IDC_HELP_BUTTON.
constexpr int IDC_FRAMES_GAP_AUTO = 1080;
constexpr int IDC_FRAMES_GAP_VALUE = 1081;
constexpr int IDC_FRAMES_GAP_EDIT = 1082;
constexpr int IDC_FRAMES_PROTOCOL_NONE = 1083;
constexpr int IDC_FRAMES_PROTOCOL_MODBUS = 1084;

// Language dialog (IDD_LANGUAGE).
constexpr int IDC_LANGUAGE_DEUTSCH = 1064;
constexpr int IDC_LANGUAGE_ENGLISH = 1065;
