// Tests of NULLRUN.EXE: it ends at once with 0, can make no window, and carries its resources.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "helpers/tests/program_launch_win.h"

namespace zent {
namespace {

// The tests look at one built program from three sides: they run it, parse its bytes and load it
// as plain data. Its path is built from the folder of the test executable, so both must lie side
// by side. Each run gets a fresh temporary folder as its working directory, where leftovers would
// show up. For the parsing test the bytes go from read_bytes to image_facts, whose result counts
// only when its valid flag is set.
std::wstring nullrun_path() { return program_folder() + L"NULLRUN.EXE"; }

// A file that cannot be opened gives an empty vector; image_facts then finds no room for a DOS
// header and leaves valid false, so the test stops at its ASSERT.
std::vector<unsigned char> read_bytes(const std::wstring& path) {
    std::vector<unsigned char> bytes;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(f, nullptr));
    DWORD got = 0;
    ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    // Trims to the count really read, so that later checks against the size cover only bytes from
    // the file.
    bytes.resize(got);
    CloseHandle(f);
    return bytes;
}

// The subsystem and the names of the imported libraries, read from the file's PE headers.
struct ImageFacts {
    // Set only after the import walk has ended; an early return leaves it false even if the
    // subsystem or some imports are already filled in.
    bool valid = false;
    WORD subsystem = 0;
    std::vector<std::string> imports;  // lower case
};

ImageFacts image_facts(const std::vector<unsigned char>& b) {
    ImageFacts facts;
    auto fits = [&](std::size_t at, std::size_t n) { return at + n <= b.size(); };
    if (!fits(0, sizeof(IMAGE_DOS_HEADER))) return facts;
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, b.data(), sizeof(dos));
    const std::size_t nt_at = static_cast<std::size_t>(dos.e_lfanew);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || !fits(nt_at, sizeof(IMAGE_NT_HEADERS64))) return facts;
    IMAGE_NT_HEADERS64 nt;
    std::memcpy(&nt, b.data() + nt_at, sizeof(nt));
    if (nt.Signature != IMAGE_NT_SIGNATURE) return facts;
    facts.subsystem = nt.OptionalHeader.Subsystem;

    // The section table follows the optional header, whose size the file header gives. With nt_at
    // 128, an offset of 24 and a size of 240 it starts at 392.
    const std::size_t sections_at = nt_at + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                                    nt.FileHeader.SizeOfOptionalHeader;
    std::vector<IMAGE_SECTION_HEADER> sections(nt.FileHeader.NumberOfSections);
    if (!fits(sections_at, sections.size() * sizeof(IMAGE_SECTION_HEADER))) return facts;
    std::memcpy(sections.data(), b.data() + sections_at, sections.size() * sizeof(IMAGE_SECTION_HEADER));
    // Addresses in the headers are for the loaded image, but the buffer holds the file as stored.
    // With a section at address 0x2000 and file position 0x800, 0x2010 becomes 0x810. An address
    // in no section gives the buffer's size, which fails the next bounds check or ends the name
    // loop at once.
    auto offset_of = [&](DWORD rva) -> std::size_t {
        for (const IMAGE_SECTION_HEADER& s : sections) {
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData) {
                return rva - s.VirtualAddress + s.PointerToRawData;
            }
        }
        return b.size();
    };
    const IMAGE_DATA_DIRECTORY& dir = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // The size only tells whether there is a table; its end is the descriptor with a zero Name.
    for (std::size_t at = offset_of(dir.VirtualAddress); dir.Size != 0;
         at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        IMAGE_IMPORT_DESCRIPTOR d;
        if (!fits(at, sizeof(d))) return facts;
        std::memcpy(&d, b.data() + at, sizeof(d));
        if (d.Name == 0) break;
        std::string name;
        for (std::size_t n = offset_of(d.Name); n < b.size() && b[n] != 0; ++n) {
            name += static_cast<char>(std::tolower(b[n]));
        }
        facts.imports.push_back(name);
    }
    facts.valid = true;
    return facts;
}

TEST(NullRunTest, EndsAtOnceWithExitCodeZeroAndLeavesNothingBehind) {
    const wchar_t* command_lines[] = {L"", L"anything at all", L"/x \"a quoted argument\" C:\\FILE.TXT"};
    for (const wchar_t* args : command_lines) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(args)));
        const std::wstring folder = temp_folder(L"zent-nullrun-");
        const ProgramRun run = run_program(nullrun_path(), args, folder, 20000);
        ASSERT_TRUE(run.started);
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.exit_code, 0u);
        EXPECT_EQ(run.output, "");
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
        int entries = 0;
        if (search != INVALID_HANDLE_VALUE) {
            do {
                // Both entries are listed even for an empty folder, so they must not count.
                if (std::wcscmp(found.cFileName, L".") && std::wcscmp(found.cFileName, L"..")) ++entries;
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        EXPECT_EQ(entries, 0);
        remove_folder(folder);
    }
}

TEST(NullRunTest, IsAWindowsProgramThatCannotMakeAWindow) {
    const ImageFacts facts = image_facts(read_bytes(nullrun_path()));
    ASSERT_TRUE(facts.valid);
    // Windows subsystem: no console comes up either.
    EXPECT_EQ(facts.subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
    // An empty list would let the next check pass without proving anything.
    EXPECT_FALSE(facts.imports.empty());
    // Without the window manager's library it registers no class and makes no window.
    EXPECT_EQ(std::count(facts.imports.begin(), facts.imports.end(), "user32.dll"), 0);
}

TEST(NullRunTest, CarriesItsNameIconAndDescription) {
    // Loading as a data file gives access to the resources without running the program's code.
    HMODULE module = LoadLibraryExW(nullrun_path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    wchar_t name[32] = {};
    EXPECT_GT(LoadStringW(module, 1, name, 32), 0);
    EXPECT_STREQ(name, L"NullRun");
    EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)), nullptr)  // RT_GROUP_ICON
        << "no icon group";
    FreeLibrary(module);

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(nullrun_path().c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<unsigned char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(nullrun_path().c_str(), 0, size, info.data()));
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904E4\\FileDescription", &value,
                               &length));
    // The value points into info, which must stay alive until here.
    EXPECT_STREQ(static_cast<const wchar_t*>(value), L"Windows Program that does absolutely nothing");
}

}  // namespace
}  // namespace zent
