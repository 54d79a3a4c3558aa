// The system side of the DOS file layer: one function per system call, errors as DOS numbers.
//
// dos_file.cpp keeps the handle table, the mode word, failure injection and lock retries;
// dos_file_win.cpp and dos_file_native.cpp make the calls. Each function returns 0 or the
// DOS error of the failure.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zent {
namespace dos_system {

using SystemFile = intptr_t;

uint16_t full_path(const char* path, char* out, size_t size);
uint16_t open(const char* path, unsigned access, unsigned share, bool create, SystemFile* file);
uint16_t read(SystemFile file, void* buffer, uint32_t n, uint32_t* done);
uint16_t write(SystemFile file, const void* data, uint32_t n, uint32_t* done);
uint16_t seek(SystemFile file, int64_t offset, int origin, int64_t* position);
uint16_t set_size(SystemFile file, uint64_t size);
uint16_t lock(SystemFile file, bool lock, uint32_t offset, uint32_t length);
uint16_t close(SystemFile file);
bool is_fixed_disk(const char* full_path);
char drive_of(const char* full_path);
void sleep_ms(unsigned milliseconds);

}  // namespace dos_system
}  // namespace zent
