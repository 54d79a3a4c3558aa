// Dialog and control ids of template 535, which the Open, Insert, Save as, Generate as and
// Export as dialogs share; the resource script and the hooks include it.
#pragma once

#define IDD_FILE_DIALOG 535

// The system's own controls of the old-style dialogs.
#define IDC_FILE_NAME_LABEL 1090
#define IDC_FILE_NAME 1152
#define IDC_FILE_LIST 1120
#define IDC_DIRECTORY_LABEL -1
#define IDC_CURRENT_DIRECTORY 1088
#define IDC_DIRECTORY_LIST 1121
#define IDC_FILE_TYPE_LABEL 1089
#define IDC_FILE_TYPES 1136
#define IDC_DRIVES_LABEL 1091
#define IDC_DRIVES 1137
#define IDC_FILE_HELP 1038
#define IDC_READ_ONLY 1040

// Our additions.
#define IDC_SHORT_INFO_LABEL 104
#define IDC_SHORT_INFO_SHOWN 71
#define IDC_SHORT_INFO_EDIT 70
#define IDC_LAST_MODIFICATION_LABEL 103
#define IDC_LAST_MODIFICATION 102
#define IDC_FILE_OPTIONS 3
#define IDC_INCLUDE_SAVE 52
