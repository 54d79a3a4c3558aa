// The interface of ZENT-TB.DLL for the library and its callers alike: the button and strip
// records, the state and style bits, the private messages and notification codes, the
// exported names with their ordinals, and the types of the exported functions.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#endif

namespace zent {

// --- Records ------------------------------------------------------------------------------

// One button as the library keeps it and as callers pass it in: 6 bytes, little-endian, no
// padding (the same bytes as a button-table entry without its two filler bytes).
#pragma pack(push, 1)
struct ToolbarButton {
  std::int16_t image;     // image index; for a separator its width in pixels
  std::uint16_t command;  // command id sent by a click
  std::uint8_t state;     // BTNSTATE_* bits
  std::uint8_t style;     // BTNSTYLE_* bits
};
#pragma pack(pop)
static_assert(sizeof(ToolbarButton) == 6, "ToolbarButton is the 6-byte record");
static_assert(offsetof(ToolbarButton, image) == 0, "image at byte 0");
static_assert(offsetof(ToolbarButton, command) == 2, "command at byte 2");
static_assert(offsetof(ToolbarButton, state) == 4, "state at byte 4");
static_assert(offsetof(ToolbarButton, style) == 5, "style at byte 5");

// Button state bits.
constexpr std::uint8_t BTNSTATE_CHECKED = 0x01;        // drawn sunken on the dither pattern
constexpr std::uint8_t BTNSTATE_PRESSED = 0x02;        // held down by the mouse
constexpr std::uint8_t BTNSTATE_ENABLED = 0x04;        // clicks work; else drawn engraved
constexpr std::uint8_t BTNSTATE_HIDDEN = 0x08;         // not shown, takes no room
constexpr std::uint8_t BTNSTATE_INDETERMINATE = 0x10;  // engraved on the dither pattern

// Button style bits.
constexpr std::uint8_t BTNSTYLE_SEPARATOR = 0x01;  // a gap of the button's width
constexpr std::uint8_t BTNSTYLE_CHECK = 0x02;      // a click toggles BTNSTATE_CHECKED
constexpr std::uint8_t BTNSTYLE_GROUP = 0x04;      // with CHECK: adjacent ones act as radio buttons

// A separator given with a width of 0 or less is this wide.
constexpr int kDefaultSeparatorWidth = 8;

#ifdef _WIN32
// A bitmap strip: `count` images of 16 x 15 side by side in the RT_BITMAP `id` of
// `instance`. With a null instance the images are in the caller's bitmap `bitmap`, which the
// library never deletes. CREATETOOLBOX takes an array of these; TBM_ADD_BITMAP's lParam
// points to one.
struct BitmapStrip {
  HINSTANCE instance;          // module of the bitmap resource; null: `bitmap` is used
  std::uint16_t id;            // bitmap resource id
  std::uint16_t count;         // number of images
  HBITMAP bitmap = nullptr;    // with a null instance: the caller's bitmap
};
#endif

// --- Private messages (WM_USER + n) ---------------------------------------------------------
// wParam is the command id of "the button" unless said otherwise. When no button has the
// command the message does nothing and answers 0 (the TBM_IS_* and TBM_GET_STATE answer -1).

constexpr unsigned kWmUser = 0x0400;  // WM_USER, for the portable side

constexpr unsigned TBM_ENABLE_BUTTON = kWmUser + 1;      // lParam low word: set or clear; 1
constexpr unsigned TBM_CHECK_BUTTON = kWmUser + 2;       // as above; a group's others uncheck
constexpr unsigned TBM_PRESS_BUTTON = kWmUser + 3;       // as above
constexpr unsigned TBM_HIDE_BUTTON = kWmUser + 4;        // as above; lays the window out
constexpr unsigned TBM_SET_INDETERMINATE = kWmUser + 5;  // as above
constexpr unsigned TBM_IS_ENABLED = kWmUser + 9;         // the bit (4) or 0; -1 no button
constexpr unsigned TBM_IS_CHECKED = kWmUser + 10;        // the bit (1) or 0; -1 no button
constexpr unsigned TBM_IS_PRESSED = kWmUser + 11;        // the bit (2) or 0; -1 no button
constexpr unsigned TBM_IS_HIDDEN = kWmUser + 12;         // the bit (8) or 0; -1 no button
constexpr unsigned TBM_IS_INDETERMINATE = kWmUser + 13;  // the bit (0x10) or 0; -1 no button
constexpr unsigned TBM_SET_STATE = kWmUser + 17;         // lParam low byte: the new state; 1
constexpr unsigned TBM_GET_STATE = kWmUser + 18;         // the state byte; -1 no button
constexpr unsigned TBM_ADD_BITMAP = kWmUser + 19;        // wParam: image count; lParam: const
                                                         // BitmapStrip* (its instance and id or
                                                         // bitmap; its count is not read); the
                                                         // first image index, -1 out of memory
constexpr unsigned TBM_ADD_BUTTONS = kWmUser + 20;       // wParam count, lParam ToolbarButton*; 1/0
constexpr unsigned TBM_INSERT_BUTTON = kWmUser + 21;     // wParam index, lParam ToolbarButton*; 1/0
constexpr unsigned TBM_DELETE_BUTTON = kWmUser + 22;     // wParam index; 1, 0 out of range
constexpr unsigned TBM_GET_BUTTON = kWmUser + 23;        // wParam index, lParam ToolbarButton*; 1/0
constexpr unsigned TBM_BUTTON_COUNT = kWmUser + 24;      // number of buttons, separators included
constexpr unsigned TBM_COMMAND_TO_INDEX = kWmUser + 25;  // first index with the command, -1 none
constexpr unsigned TBM_AUTO_SIZE = kWmUser + 26;         // as WM_SIZE
constexpr unsigned TBM_CANCEL_PRESS = kWmUser + 27;      // lets go of a held button, no click

// --- Notifications ----------------------------------------------------------------------------
// WM_COMMAND to the owner: wParam = MAKEWPARAM(window id, code), lParam = value.

constexpr std::uint16_t TBN_BUTTON_DOWN = 0x201;  // value: the button's command
constexpr std::uint16_t TBN_BUTTON_UP = 0x202;    // value: the button's command
constexpr std::uint16_t TBN_CLOSE = 0x203;        // a toolbox got WM_CLOSE; value 0
constexpr std::uint16_t TBN_MOVE = 0x204;         // WM_MOVE; value 0
constexpr std::uint16_t TBN_MOUSE_DOWN = 0x205;   // value: the mouse message's key flags
constexpr std::uint16_t TBN_MOUSE_UP = 0x206;     // value: the key flags
constexpr std::uint16_t TBN_MENU_SELECT = 0x207;  // value: 0 menu closed, 1 popup, else item id
constexpr std::uint16_t TBN_ACTIVATE = 0x208;     // value: WM_ACTIVATE's wParam

// A completed click: WM_COMMAND with wParam = MAKEWPARAM(command, kClickCode), lParam = 0.
constexpr std::uint16_t kClickCode = 0xFFFF;

// --- Exports ----------------------------------------------------------------------------------
// GetProcAddress compares case: callers bind exactly these names (or the ordinals).

constexpr char kTbExportWep[] = "WEP";
constexpr char kTbExportWndProc[] = "TOOLBARWNDPROC";
constexpr char kTbExportLibMain[] = "LIBMAIN";
constexpr char kTbExportCreateToolbar[] = "CREATETOOLBAR";
constexpr char kTbExportCreateToolbox[] = "CREATETOOLBOX";
constexpr char kTbExportVersion[] = "TBDLLVERSION";

constexpr unsigned kTbOrdinalWep = 1;
constexpr unsigned kTbOrdinalWndProc = 2;
constexpr unsigned kTbOrdinalLibMain = 3;
constexpr unsigned kTbOrdinalCreateToolbar = 7;
constexpr unsigned kTbOrdinalCreateToolbox = 8;
constexpr unsigned kTbOrdinalVersion = 9;

// The window class of both the toolbar and the toolbox.
constexpr char kToolbarClassName[] = "ZentTb";

// Fixed sizes: a toolbar is this high; buttons are 24 x 22, placed 23 and 21 apart.
constexpr int kToolbarHeight = 29;

#ifdef _WIN32
// The creation data of a toolbox window (CreateWindowEx's lpParam).
struct ToolboxCreateData {
  std::uint32_t value;   // kept with the window for its owner
  std::uint16_t columns; // button columns (0 is laid out as 1)
  std::uint16_t id;      // low word of every notification's wParam
};

// WEP: answers 1.
using TbWepProc = int(WINAPI*)(int reserved);
// LIBMAIN: registers the class "ZentTb" for `instance` unless it exists; answers 1 (0 when
// the class can be neither found nor registered). DllMain calls it on process attach.
using TbLibMainProc = int(WINAPI*)(HINSTANCE instance);
// TBDLLVERSION: the library's version, above 0.
using TbDllVersionProc = int(WINAPI*)();
// CREATETOOLBAR: a toolbar child of `parent` with `style` | WS_CHILD at (0, 0) 10 x 10 and
// child id `id`; one strip of `image_count` images from bitmap `bitmap_id` of
// `bitmap_instance`, then `button_count` buttons. Null when it cannot be made.
using CreateToolbarProc = HWND(WINAPI*)(HWND parent, DWORD style, UINT id, int image_count,
                                        HINSTANCE bitmap_instance, UINT bitmap_id,
                                        const ToolbarButton* buttons, int button_count);
// CREATETOOLBOX: a floating toolbox owned by `owner` at (x, y) with `style` without
// WS_VISIBLE plus WS_POPUP | WS_CAPTION | WS_SYSMENU; `columns` of buttons, the strips in
// order, then the buttons; shown with SW_SHOWNA when `style` had WS_VISIBLE. Null on failure.
using CreateToolboxProc = HWND(WINAPI*)(HWND owner, DWORD style, UINT id, int x, int y,
                                        DWORD value, int columns, const BitmapStrip* strips,
                                        int strip_count, const ToolbarButton* buttons,
                                        int button_count);
#endif

}  // namespace zent
