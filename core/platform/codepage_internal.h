// Shared by the code-page tables of both builds: conversion of a buffer through a table of its upper half.
#pragma once

#include <cstddef>

namespace zent {
namespace codepage_detail {

// Bytes below 0x80 stay; the others become upper_half[byte - 0x80]. src may equal dst; null
// pointers do nothing.
void convert_upper_half(const unsigned char (&upper_half)[128], const char* src, char* dst,
                        std::size_t n);

}  // namespace codepage_detail
}  // namespace zent
