// Numbers of the help and status-line manager that its resource script and code share.
#pragma once

// The popup prompt table: a count byte, then the 16-bit prompt ids by popup position.
#define IDR_POPUP_PROMPTS 10050

// The status bar child window of the frame.
#define IDC_STATUS_BAR 25006

// The bar's timer (on the frame) and its period.
#define IDT_STATUS_TIMER 11
#define STATUS_TIMER_MS 350

// Frame command: open help context lParam (posted by the message filter hook).
#define CMD_CONTEXT_HELP 20209

// Toolbar notifications that leave the saved status text alone.
#define CMD_TOOLBAR_NOTIFY_FIRST 8605
#define CMD_TOOLBAR_NOTIFY_LAST 8606

// Frame command that ends the mouse mode (Esc).
#define CMD_END_MOUSE_MODE 8600

// Faces tried for the bar's font, in order.
#define IDS_STATUS_FONT_FIRST 160
#define IDS_STATUS_FONT_LAST 163
