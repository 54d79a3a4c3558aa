// Numbers of the context menus that their resource script and code share.
#pragma once

// The context-menu tables (RCDATA): 6-byte entries (a, b, flags) ended by three zero words.
#define IDR_CONTEXT_DIAGRAM 9901
#define IDR_CONTEXT_TOOLS 9902
#define IDR_CONTEXT_MDI_CLIENT 9903
#define IDR_CONTEXT_INPLACE 9904

// The menu of the in-place editor's items, which table 9904 takes its items from.
#define IDM_CONTEXT_INPLACE_ITEMS 9900

// Entry flags as one little-endian word: low byte 0x10 popup, 0x80 in-place item; high byte
// 0x08 separator.
#define CTX_COMMAND 0x0000
#define CTX_POPUP 0x0010
#define CTX_INPLACE 0x0080
#define CTX_SEPARATOR 0x0800
#define CTX_NONE 0xFFFF
