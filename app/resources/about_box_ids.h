// Dialog and control ids of the About box; the resource script and the code include it.
#pragma once

#define IDD_ABOUT_BOX 540

#define IDC_ABOUT_ICON 100
#define IDC_ABOUT_FREE_MEMORY 101
#define IDC_ABOUT_VERSION 102
#define IDC_ABOUT_TITLE 103
#define IDC_ABOUT_EDITION 104
#define IDC_ABOUT_SEPARATOR 105
