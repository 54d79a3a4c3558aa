/* Zentavir V6.0 02.03.2024 14:05 Anna
Fixture of a written file; its short information has a line that was broken after its 79\
th character. */
/* Zentavir O
If=vertical
LevelNumbers=yes
LineNumbers=no
ScreenFont=
PrinterFont=
LastLevelId=4 */
/* Zentavir ( 1
   Top level */
#include <stdio.h>
/* Zentavir - */
static int count;

/* Zentavir F */
int main(int argc, char** argv)
   {
   /* Zentavir ( 2
      Arguments
      of the program */
   if (argc > 1)
      {
/* Zentavir < */
      printf("{%s}\n", argv[1]);
/* Zentavir > */
      }
   /* Zentavir ) */
   /* Zentavir :
      Counting */
      {
      count++;
      /* Zentavir - */
      /* Zentavir = */
      }
   return 0;
   }
/* Zentavir ) */
