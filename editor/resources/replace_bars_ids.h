// Dialog and control ids of the confirmation bars that stay open while a search shows its
// hits; the resource script and the code include it.
#pragma once

#define IDD_REPLACE_BAR 532
#define IDD_SEARCH_BAR 567
#define IDC_BAR_REPLACE 3
#define IDC_BAR_SKIP 4
#define IDC_BAR_REPLACE_ALL 5
