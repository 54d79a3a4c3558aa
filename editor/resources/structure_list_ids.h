// Dialog and control ids of the Structure list window; the resource script and the code
// include it.
#pragma once

#define IDD_STRUCTURE_LIST 601
#define IDC_STRUCTURE_BAR 101    // the grey bar across the top
#define IDC_STRUCTURE_TYPE 141   // the list types, a drop-down list on the bar
#define IDC_STRUCTURE_ROWS 161   // the rows
