/* Zentavir V6.0  */
/* Zentavir O
If=horizontal
LevelNumbers=no
LineNumbers=no
ScreenFont=Courier New,,100,0,-13,0,0,0,0,0,0,0,0,0,0,0,0,0,0
PrinterFont=Arial,Bold,90,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0
LastLevelId=3 */
/* Zentavir ( 1 */
/* Zentavir C */
class Sample
   {
   /* Zentavir F */
   static int count(int[] values, int stop)
      {
      int total = 0;
      /* Zentavir - */
      outer:
      for (int i = 0; i < values.length; i++)
         {
         if (values[i] == stop)
            {
            break;
            }
         if (values[i] < 0)
            {
            continue;
            }
         for (int j = 0; j < 2; j++)
            {
            if (j == values[i])
               {
               break outer;
               }
            }
         total += values[i];
         }
      return total;
      }
   /* Zentavir F */
   public static void main(String[] args)
      {
/* Zentavir < */
      int[] v = {1, -2, 3, 9, 4};
/* Zentavir > */
      /* Zentavir - */
      System.out.println(count(v, 9));
      switch (v.length)
         {
         case 5:
            System.out.println("five");
            /* Zentavir - */
            break;
         default:
            System.out.println("other");
            /* Zentavir - */
            break;
         }
      }
   }
/* Zentavir E */
/* Zentavir ( 2
   Shape */
/* Zentavir C */
interface Shape
   {
   double area();
   }
/* Zentavir E */
/* Zentavir ) */
/* Zentavir ) */
