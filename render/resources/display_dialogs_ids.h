// Dialog and control ids of the Representation dialog and of the font dialog template;
// the resource script and the code include it.
#pragma once

#define IDD_REPRESENTATION 525
#define IDD_FONT 536

// Dialog 525 "Representation".
#define IDC_IF_PICTURE_HORIZONTAL 168
#define IDC_IF_PICTURE_VERTICAL 169
#define IDC_IF_HORIZONTAL 200
#define IDC_IF_VERTICAL 201
#define IDC_IF_GROUP 170
#define IDC_COLOR_GROUP 171
#define IDC_COLOR_LIST 141
#define IDC_COLOR_SAMPLE 3
#define IDC_DEFAULT 4
#define IDC_LINE_NUMBERS 51
#define IDC_SEGMENT_NUMBERS 52
#define IDC_FILE_IN_SEPARATE_WINDOW 53
#define IDC_SEGMENT_IN_SEPARATE_WINDOW 54

// The class of the if pictures of dialog 525 (the frame registers it at start-up).
#define IF_PICTURE_CLASS "RBdbl"

// Dialog 536, the font dialog: the controls of the system's font dialog.
#define IDC_FONT_FACE_LABEL 1088
#define IDC_FONT_STYLE_LABEL 1089
#define IDC_FONT_SIZE_LABEL 1090
#define IDC_FONT_COLOR_LABEL 1091
#define IDC_FONT_SAMPLE_TEXT 1092
#define IDC_FONT_DESCRIPTION 1093
#define IDC_FONT_SCRIPT_LABEL 1094
#define IDC_FONT_EFFECTS_GROUP 1072
#define IDC_FONT_SAMPLE_GROUP 1073
#define IDC_FONT_STRIKEOUT 1040
#define IDC_FONT_UNDERLINE 1041
#define IDC_FONT_FACE_LIST 1136
#define IDC_FONT_STYLE_LIST 1137
#define IDC_FONT_SIZE_LIST 1138
#define IDC_FONT_COLOR_LIST 1139
#define IDC_FONT_SCRIPT_LIST 1140
#define IDC_FONT_APPLY 1026
#define IDC_FONT_HELP 1038
