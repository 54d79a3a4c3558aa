// Dialog and control ids of the Print dialog; the resource script and the code include it.
// The control ids are those of `PrintDialogControl` (editor/print_dialog.h).
#pragma once

#define IDD_PRINT_DIALOG 527
#define IDC_PRINT_AREA_CURRENT 31
#define IDC_PRINT_AREA_SELECTED 32
#define IDC_PRINT_AREA_DIAGRAM 33
#define IDC_PRINT_AREA_LIST 34
#define IDC_PRINT_LOWER_SEGMENTS 51
#define IDC_PRINT_PAGE_HEADER 52
#define IDC_PRINT_FIT_INTO_PAGE 53
#define IDC_PRINT_SAVE_SPACE 54
#define IDC_PRINT_START_PAGE 71
#define IDC_PRINT_MIN_FONT 72
#define IDC_PRINT_MAX_DEPTH 73
#define IDC_PRINT_START_PAGE_LABEL 101
#define IDC_PRINT_LIST_LABEL 102
#define IDC_PRINT_FILTER_LABEL 103
#define IDC_PRINT_WIDE_MARKER 104
#define IDC_PRINT_MIN_FONT_LABEL 105
#define IDC_PRINT_POINTS_LABEL 106
#define IDC_PRINT_MAX_DEPTH_LABEL 107
#define IDC_PRINT_FILTER 141
#define IDC_PRINT_LIST 161
#define IDC_PRINT_PREVIEW 3
#define IDC_PRINT_VIEW 4
