/*  */

class Sample
   {

   static int count(int[] values, int stop)
      {
      int total = 0;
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

   public static void main(String[] args)
      {
      int[] v = {1, -2, 3, 9, 4};
      System.out.println(count(v, 9));
      switch (v.length)
         {
         case 5:
            System.out.println("five");
            break;
         default:
            System.out.println("other");
            break;
         }
      }
   }

/* Shape */

interface Shape
   {
   double area();
   }
