// Starts a reference count at one and raises it with relaxed atomic increments, beside
// brace-initialised members and a vector.
struct SharedPayloadBase {
  std::atomic<int> ref{1};
  void Ref() { ref.fetch_add(1, std::memory_order_relaxed); }
};

class Impl : public Base {
 public:
  explicit Impl(std::shared_ptr<I> impl) : Base{std::move(impl)} {}
  Z3_solver_callback cb { nullptr };
};

int f() {
  std::vector<int> v{1, 2, 3};
  return g(T{v[0]});
}
