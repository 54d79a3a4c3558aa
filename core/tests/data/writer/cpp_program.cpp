/* Zentavir V6.0  */
/* Zentavir O
If=horizontal
LevelNumbers=no
LineNumbers=no
ScreenFont=Courier New,,100,0,-13,0,0,0,0,0,0,0,0,0,0,0,0,0,0
PrinterFont=Arial,Bold,90,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0
LastLevelId=3 */
/* Zentavir ( 1 */
#include <cstdio>
/* Zentavir C */
class Shape
   {
   public:
      /* Zentavir F */
      virtual ~Shape()
         {
         }
      virtual double area() const = 0;
      /* Zentavir F */
      int id() const
         {
         return id_;
         }
   protected:
      int id_ = 0;
   };
/* Zentavir E */
/* Zentavir ( 2
   Circle */
/* Zentavir C */
class Circle : public Shape
   {
   public:
      /* Zentavir F */
      explicit Circle(double r) : r_(r)
         {
         }
      /* Zentavir F */
      double area() const override
         {
         return 3.14159 * r_ * r_;
         }
   private:
      double r_;
   };
/* Zentavir E */
/* Zentavir ) */
/* Zentavir F */
int main()
   {
   Circle c(2.0);
   std::printf("%f %d\n", c.area(), c.id());
   return 0;
   }
/* Zentavir ) */
