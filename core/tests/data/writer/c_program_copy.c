/* 21.12.2024 12:00 */
/* Counts the words of a text.
Second line. */
#include <stdio.h>

/* count_words */

static int count_words(const char *s)
   {
   /* in_word remembers that the current word is already counted, so the two spaces in "one two
      three" add nothing and n ends at 3. */
   int n = 0;
   int in_word = 0;
   while (*s)
      {
      if (*s == ' ')
         {
         in_word = 0;
         }
      else
         {
         if (!in_word)
            {
            in_word = 1;
            n++;
            }
         }
      s++;
      }
   return n;
   }

/* main */

int main(void)
   {
   const char *text = "one two  three";
   int left = 3;
   for (int i = 0; i < 3; i++)
      {
      switch (i)
         {
         case 0:
            puts("zero");
            break;
         case 1:
            /* This continues the for loop, not the switch, so left drops only for i == 2 and is 2
               afterwards. */
            continue;
         default:
            left--;
            break;
         }
      }
   /* Two passes take left from 2 to 0. */
   do
      {
      left--;
      }
   while (left > 0);
   /* Report */
      {
      printf("%d %d\n", count_words(text), left); /* the result */
      }
   return 0;
   }
