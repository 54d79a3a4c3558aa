// Sharing rules of document files: which sharing mode each open uses, when a file stays open (and so protected against other writers), when a document falls back to write protection, and the message for each refusal.
//
// Other users on a shared drive may open the same files. A document file is closed, kept
// open for reading with deny-write sharing (a document on a network drive or a drive listed
// in LockDrives), or, during a load or a save, open with a whole-file lock. The document
// reader and writer reach these through `DocumentHost` (core/document/document.h): a member
// left null there means these functions, so there is one implementation of each rule.
//
// The records worked on by the close/reopen/forget trio and by check_write_protected_target
// are current_file, generate_file and export_file. Every message names the path shortened
// against the Open directory.
#pragma once

#include <cstdint>

#include "core/platform/message_box.h"

namespace zent {

struct DocumentFile;

// Opens a file for reading into the record: read-only asked gives a shared read (nothing
// denied); otherwise read-write with deny-write sharing. When that is refused for another
// reason than a missing file or path, a shared read is tried and the document becomes
// write-protected: after a sharing violation the user is asked 20023 (Yes without a box
// while an add-in's sent request is served; No gives 0), after another error 20030 is shown
// when the frame is visible. The whole file is then locked (a lock refused as invalid, 22,
// as a system without locking answers, keeps the file open unlocked; any other refusal
// closes it with 20025). Messages 20045 (missing file, other errors) and 20650 (neither open
// worked after a sharing violation or denied access). 1 opened; 0 leaves the record as it was.
int open_document_file(WindowRef window, DocumentFile* record, const char* path, int read_only);

// Closes the record's stream, stamps the file with `stamp` (when the close succeeded and the
// stamp is not 0), and keeps it open for reading with deny-write sharing. A file that cannot
// be opened again gives 20026, leaves the record without a stream and write-protected, and 0.
int reopen_document_file(std::uint32_t stamp, DocumentFile* record);

// The generate and export writes open their target with this; the document save writes beside it and renames it in.
// Opens a file that is about to be written, with the given stream flags: read-write with
// deny-write sharing (created only when it does not exist), locked whole, and only then
// emptied, so that a file held by another program is never cut short. Refusals: 20027 (in
// use, a sharing violation) or 20046 (cannot be created or opened), 20028 (the lock was
// refused); the record is then left with no stream and an empty path, and 0. 1 opened, with
// the full path in the record and write protection clear.
int open_file_for_writing(DocumentFile* record, const char* path, std::uint16_t stream_flags);

// Closes the kept-open files naming `path` (the same file, full paths compared) among the
// three records, remembering their stream flags and marking them closed for now. Called
// before a file is renamed or replaced.
void close_files_of_path(const char* path);
// Opens again each record closed for now that still has a path: first read-write with
// deny-write sharing (nobody else may have started writing it), then kept open for reading
// with deny-write sharing; a refusal shows 20026 and makes it write-protected.
void reopen_closed_files();
// After a successful save: each record still closed for now loses its path and its mark.
void forget_closed_files();

// 0 with message 20029 when one of the three records is write-protected and names the same
// file as `path` (full paths, without regard to case); else 1 (the path may be written).
int check_write_protected_target(WindowRef frame, const char* path);

// Whether a document on this path is kept open (locked) while it is loaded. A network path
// (two backslashes, or a drive letter whose drive is remote) requires it unless its first
// character is listed in the UnLockDrives setting; any other path only when its first
// character is listed in LockDrives.
int is_lock_required(const char* path);

// Drive types as the system numbers them.
enum DriveType : unsigned {
  DRIVE_TYPE_UNKNOWN = 0,
  DRIVE_TYPE_NO_ROOT = 1,
  DRIVE_TYPE_REMOVABLE = 2,
  DRIVE_TYPE_FIXED = 3,
  DRIVE_TYPE_REMOTE = 4,
  DRIVE_TYPE_CDROM = 5,
  DRIVE_TYPE_RAMDISK = 6,
};
// The type of drive `letter` (A-Z): the system's answer on Windows; natively every drive is
// fixed. A source set with set_drive_type_source answers instead (null puts the system's
// back); tests name remote drives with it.
unsigned drive_type_of(char letter);
void set_drive_type_source(unsigned (*source)(char letter));
// The system's own answer (file_sharing_win.cpp, file_sharing_native.cpp).
unsigned system_drive_type(char letter);

}  // namespace zent
