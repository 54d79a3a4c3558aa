// Dialog and control ids of the Result file window; the resource script and the code include it.
#pragma once

#define IDD_RESULT_WINDOW 602
#define IDC_RESULT_TEXT 71  // the result file's text, read-only to the user
