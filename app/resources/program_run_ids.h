// Dialog and control ids of the prompt dialog of program runs; the resource script and the
// code include it.
#pragma once

#define IDD_PROGRAM_PROMPT 580
#define IDH_PROGRAM_PROMPT_BROWSE 581

// Dialog 580 "Execute program" (OK and Cancel are IDOK and IDCANCEL).
#define IDC_PROMPT_QUESTION 101
#define IDC_PROMPT_ANSWER 71
#define IDC_PROMPT_BROWSE 3
