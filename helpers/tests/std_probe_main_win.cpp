// Child program of the runner's and the program runs' tests (a stand-in compiler): echoes its
// arguments and uses its standard files as told.
//
//   --exit=N      end with exit code N
//   --error=FILE:LINE  write "FILE(LINE): error" to standard output, as a compiler reports
//   --stderr=TEXT write TEXT and a line end to standard error
//   --stdin       copy standard input to standard output
//   --touch=FILE  create FILE (shows that the command ran)
//   --wait-for=FILE  go on only once FILE exists (at most a minute): a program that runs
//                 as long as a test wants
//   anything else is written to standard output as "[argument]"
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    int exit_code = 0;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strncmp(a, "--exit=", 7) == 0) {
            exit_code = std::atoi(a + 7);
        } else if (std::strncmp(a, "--error=", 8) == 0) {
            const char* place = a + 8;
            const char* colon = std::strrchr(place, ':');
            if (colon && colon != place) {
                std::printf("%.*s(%s): error\n", static_cast<int>(colon - place), place, colon + 1);
            } else {
                std::printf("%s: error\n", place);
            }
        } else if (std::strncmp(a, "--stderr=", 9) == 0) {
            std::fprintf(stderr, "%s\n", a + 9);
        } else if (std::strcmp(a, "--stdin") == 0) {
            int c;
            while ((c = std::getchar()) != EOF) std::putchar(c);
        } else if (std::strncmp(a, "--wait-for=", 11) == 0) {
            for (int tries = 0; tries < 3000; ++tries) {
                if (FILE* f = std::fopen(a + 11, "r")) {
                    std::fclose(f);
                    break;
                }
                Sleep(20);
            }
        } else if (std::strncmp(a, "--touch=", 8) == 0) {
            if (FILE* f = std::fopen(a + 8, "w")) std::fclose(f);
        } else {
            std::printf("[%s]\n", a);
        }
    }
    std::fflush(stdout);
    return exit_code;
}
