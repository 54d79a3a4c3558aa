// Classes with access specifiers and member functions.
#include <string>
#include <vector>

namespace shapes {

class Shape {
 public:
  explicit Shape(std::string name) : name_(std::move(name)) {}
  // Virtual so that deleting a derived object through a Shape pointer runs the derived destructor
  // as well.
  virtual ~Shape() = default;
  virtual double area() const = 0;
  const std::string& name() const { return name_; }

 protected:
  void rename(const std::string& n) { name_ = n; }

 private:
  std::string name_;
  int id_{0};
};

struct Point {
  int x, y;
};

template <typename T>
T largest(const std::vector<T>& v) {
  // An empty vector returns this value-initialised T, such as 0 for int, so T must be
  // default-constructible.
  T best{};
  for (const T& x : v) {
    if (x > best) best = x;
  }
  return best;
}

}  // namespace shapes

class Circle : public shapes::Shape {
 public:
  Circle() : Shape("circle"), r_{1.0} {}
  double area() const override { return 3.14159 * r_ * r_; }

 private:
  double r_;
};

double total(const std::vector<shapes::Shape*>& all) {
  double sum = 0;
  for (auto* s : all) {
    // Null entries are skipped and add nothing, so an empty or all-null vector gives 0.
    if (!s) continue;
    sum += s->area();
  }
  return sum;
}
