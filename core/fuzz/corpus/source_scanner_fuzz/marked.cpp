/* Mark V6.0 01.02.2024 10:00
Short info \
continued */
/* Mark O
If=vertical
LevelNumbers=yes
LineNumbers=no
ScreenFont=
PrinterFont=
LastLevelId=3 */
/* Mark ( 1
   Main */
/* Mark F */
int main(void)
{
   x = 1;
   /* Mark - */
   y = 2;
   /* Mark : 
      A block */
   {
      /* Mark = */
   }
/* Mark < */
   z = {3};
/* Mark > */
}
/* Mark ) */
