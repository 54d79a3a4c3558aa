// Dialog and control ids of the construct text editor windows; the resource script and the
// code include it.
#pragma once

#define IDD_TEXT_EDITOR 529         // multi-line editor window
#define IDD_TEXT_EDITOR_SINGLE 530  // single-line editor window

#define IDC_EDIT_FIELD 71
#define IDC_EDIT_LINE_VALUE 101
#define IDC_EDIT_COLUMN_VALUE 102
#define IDC_EDIT_SOURCE_LINE_LABEL 103
#define IDC_EDIT_SOURCE_LINE_VALUE 104
#define IDC_EDIT_LINE_LABEL 105
#define IDC_EDIT_COLUMN_LABEL 106
#define IDC_EDIT_CAPITALIZE 52
#define IDC_EDIT_COBOL 53
#define IDC_EDIT_OVERWRITE 61
