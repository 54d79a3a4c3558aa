// Dialog and control ids of the print progress dialog; the resource script and the code
// include it.
#pragma once

#define IDD_PRINT_PROGRESS 500

#define IDC_PROGRESS_LINE1 101
#define IDC_PROGRESS_LINE2 102
#define IDC_PROGRESS_LINE3 103
#define IDC_PROGRESS_LINE4 104
