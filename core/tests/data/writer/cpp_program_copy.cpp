/*  */
#include <cstdio>

class Shape
   {
   public:

      // Virtual, so that deleting a Circle through a Shape pointer would run the right destructor.
      virtual ~Shape()
         {
         }
      virtual double area() const = 0;

      int id() const
         {
         return id_;
         }
   protected:
      int id_ = 0;
   };

/* Circle */

class Circle : public Shape
   {
   public:

      explicit Circle(double r) : r_(r)
         {
         }

      double area() const override
         {
         return 3.14159 * r_ * r_;
         }
   private:
      double r_;
   };

int main()
   {
   Circle c(2.0);
   // Prints "12.566360 0": 3.14159 * 2 * 2, and the id_ that no constructor changes.
   std::printf("%f %d\n", c.area(), c.id());
   return 0;
   }
