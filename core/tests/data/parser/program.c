/* A small program: includes, a function with an if, else and return. */
#include <stdio.h>
#include <stdlib.h>

#define LIMIT 10

static int count;

/* Prints the arguments; returns how many there were. */
int main(int argc, char **argv)
{
    int i;
    if (argc < 2) {
        fprintf(stderr, "usage: %s args\n", argv[0]);   /* nothing to do */
        return 1;
    } else
        count = argc - 1;
    for (i = 1; i < argc; i++)
        puts(argv[i]);
    switch (count) {
    case 1:
        puts("one");
        break;
    case LIMIT:
    default:
        puts("many");
    }
    do {
        i--;
    } while (i > 0);
    while (i < 3)
        i++;
    return 0;
}

static void unused(void)
{
    struct point { int x, y; } p = { 1, 2 };
    if (p.x)
        return;
}
