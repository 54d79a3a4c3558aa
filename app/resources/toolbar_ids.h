// Resource ids of the toolbar and the toolbox: the button images and the button tables.
#pragma once

// Button images, 16 x 15 each, side by side: the toolbar's 31 and the toolbox's three strips
// of 25 (image 25 of the toolbox is the first of the second strip).
#define IDB_TOOLBAR_IMAGES 27000
#define IDB_TOOLBOX_IMAGES_1 27001
#define IDB_TOOLBOX_IMAGES_2 27002
#define IDB_TOOLBOX_IMAGES_3 27003
#define TOOLBAR_IMAGE_COUNT 31
#define TOOLBOX_STRIP_IMAGE_COUNT 25

// Button tables (RCDATA): 8-byte entries, ended by an entry whose first word is 0xFFF6.
#define IDR_TOOLBAR_BUTTONS 27004
#define IDR_TOOLBOX_BUTTONS 27005

// Child id of the toolbar and id of the toolbox: the wParam of their notifications.
#define ID_TOOLBOX_NOTIFY 8605
#define ID_TOOLBAR_NOTIFY 8606
