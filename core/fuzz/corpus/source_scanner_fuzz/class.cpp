class A : public B {
public:
   A() : x(1) {}
   ~A();
   bool operator==(const A& o) const { return x == o.x; }
   template <class T> T get() const;
private:
   int x;
   #ifdef DEBUG
   int trace;
   #endif
   __asm { mov ax, 1 ; }
};
enum class E : int { One, Two };
BEGIN_BLOCK TRACE(2) s = "unterminated
