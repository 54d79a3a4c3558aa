#ifdef __cplusplus
extern "C" {
#endif

typedef struct A_ *A;

typedef struct {
    int version;
} B;

#ifdef __cplusplus
}
#endif
