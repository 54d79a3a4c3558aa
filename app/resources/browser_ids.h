// Dialogs of the project browser's result list.
#pragma once

#define IDD_BROWSE_DEFINITIONS 586
#define IDD_BROWSE_REFERENCES 587
#define IDC_BROWSE_LABEL 101
#define IDC_BROWSE_LIST 161
