// Dialog and control ids of the Line dialog of the View menu; the resource script and the
// code include it.
#pragma once

#define IDD_LINE_NUMBER 552
#define IDC_LINE_NUMBER_LABEL 70
#define IDC_LINE_NUMBER_FIELD 71
