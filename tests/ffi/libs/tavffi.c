/* Test library of the user-library bridge: one function per behaviour the
   tests drive through tavrun. Built twice: with unwind tables (the normal
   case) and without them. Structures are packed as written. */
#include <pthread.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <complex.h>

typedef void (*tav_error_fn)(int32_t code, const char* text);
tav_error_fn TavoretError = 0;

/* ---- results of every type */
double add2(double a, double b) { return a + b; }
int32_t int_all_ones(void) { return (int32_t)0xFFFFFFFF; }
uint32_t uint_all_ones(void) { return 0xFFFFFFFFu; }
int8_t char_80(void) { return (int8_t)0x80; }
uint8_t uchar_80(void) { return 0x80; }
int16_t short_ffff(void) { return (int16_t)0xFFFF; }
uint16_t ushort_ffff(void) { return 0xFFFF; }
float float_third(void) { return 1.0f / 3.0f; }
double complex cmul(double complex a, double complex b) { return a * b; }
uintptr_t address_of(void* p) { return (uintptr_t)p; }
double g_value = 2.5;
int32_t g_int = -7;
uint32_t g_uint = 4000000000u;
int8_t g_char = -5;
uint8_t g_uchar = 250;
int16_t g_short = -300;
uint16_t g_ushort = 60000;
float g_float = 0.1f;
double complex g_complex = 1.0 + 2.0 * I;
uintptr_t g_ptr = 0;

/* ---- arguments of every type, by value: echoed back as a double */
double echo_char(int8_t x) { return x; }
double echo_uchar(uint8_t x) { return x; }
double echo_short(int16_t x) { return x; }
double echo_ushort(uint16_t x) { return x; }
double echo_int(int32_t x) { return x; }
double echo_uint(uint32_t x) { return x; }
double float_is_exact(float x) { return x == 0.1f ? 1.0 : 0.0; } /* unwidened: 0.1f exactly */
double echo_ptr(uintptr_t x) { return (double)x; }
double complex cconj(double complex z) { return conj(z); }

/* ---- by reference, vectors, matrices */
void negate_int(int32_t* x) { *x = -*x; }
void inc_uchar_ref(uint8_t* x) { *x = (uint8_t)(*x + 1); }
void half_float(float* x) { *x = *x / 2; }
void swap_complex(double complex* z) { *z = cimag(*z) + creal(*z) * I; }
int32_t int_sum(const int32_t* v, int32_t n) {
    int32_t s = 0;
    for (int32_t i = 0; i < n; ++i) s += v[i];
    return s;
}
void inc_uchar(uint8_t* v, int32_t n) { for (int32_t i = 0; i < n; ++i) v[i] = (uint8_t)(v[i] + 1); }
void inc_short(int16_t* v, int32_t n) { for (int32_t i = 0; i < n; ++i) v[i] = (int16_t)(v[i] + 1); }
void twice_uint(uint32_t* v, int32_t n) { for (int32_t i = 0; i < n; ++i) v[i] *= 2; }
void third_float(float* v, int32_t n) { for (int32_t i = 0; i < n; ++i) v[i] /= 3; }
void inc_ptr(uintptr_t* v, int32_t n) { for (int32_t i = 0; i < n; ++i) v[i] += 1; }
/* The matrix arrives as a table of row pointers. */
double row_table_sum(double** rows, int32_t r, int32_t c) {
    double s = 0;
    for (int32_t i = 0; i < r; ++i)
        for (int32_t j = 0; j < c; ++j) s += rows[i][j] * (i + 1);
    return s;
}
void scale_int_rows(int32_t** rows, int32_t r, int32_t c) {
    for (int32_t i = 0; i < r; ++i)
        for (int32_t j = 0; j < c; ++j) rows[i][j] *= 10;
}
/* DOUBLE arrays are handed over as they are: the address is the block's. */
static const double* g_seen = 0;
void remember(const double* v) { g_seen = v; }
double same_block(const double* v) { return v == g_seen ? 1.0 : 0.0; }
double sum_doubles(const double* v, int32_t n) {
    double s = 0;
    for (int32_t i = 0; i < n; ++i) s += v[i];
    return s;
}
int32_t text_length(const char* s) { return (int32_t)strlen(s); }
void shout(char* s) { for (; *s; ++s) if (*s >= 'a' && *s <= 'z') *s = (char)(*s - 32); }

/* ---- structures, packed */
#pragma pack(push, 1)
struct cld { int8_t c; int32_t l; double d; };
struct named { char name[8]; int32_t n; };
struct withptr { double* p; int32_t n; };
struct inl4 { int32_t v[4]; };
#pragma pack(pop)
double cld_sum(struct cld* s) {
    double r = s->c + s->l + s->d;
    s->l = 42;
    return r;
}
double cld_offsets(struct cld* s) {
    /* 13 bytes: c at 0, l at 1, d at 5. */
    const unsigned char* b = (const unsigned char*)s;
    int32_t l;
    double d;
    memcpy(&l, b + 1, 4);
    memcpy(&d, b + 5, 8);
    return (b[0] == 3 && l == 4 && d == 0.5) ? 1.0 : 0.0;
}
int32_t name_length(struct named* s) { return (int32_t)strnlen(s->name, sizeof s->name); }
int32_t name_last_byte(struct named* s) { return s->name[7]; }
void rename_long(struct named* s) { memcpy(s->name, "ABCDEFGH", 8); }
static double g_other = 0;
void replace_pointer(struct withptr* s) { s->p = &g_other; }
double inl_sum(struct inl4* s) { return s->v[0] + s->v[1] + s->v[2] + s->v[3]; }

/* ---- callbacks */
typedef double (*fx)(double);
double trap(fx f, double a, double b, int32_t n) {
    double h = (b - a) / n, s = 0.5 * (f(a) + f(b));
    for (int32_t i = 1; i < n; ++i) s += f(a + i * h);
    return s * h;
}
/* One RK4 step over n equations; the derivative gets (n, t, y[n] read-only,
   dy[n] written). */
typedef void (*deriv)(int32_t n, double t, const double* y, double* dy);
void rk4(deriv f, int32_t n, double t, double h, double* y) {
    double k1[16], k2[16], k3[16], k4[16], tmp[16];
    if (n > 16) return;
    f(n, t, y, k1);
    for (int32_t i = 0; i < n; ++i) tmp[i] = y[i] + h / 2 * k1[i];
    f(n, t + h / 2, tmp, k2);
    for (int32_t i = 0; i < n; ++i) tmp[i] = y[i] + h / 2 * k2[i];
    f(n, t + h / 2, tmp, k3);
    for (int32_t i = 0; i < n; ++i) tmp[i] = y[i] + h * k3[i];
    f(n, t + h, tmp, k4);
    for (int32_t i = 0; i < n; ++i) y[i] += h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
}
double apply(fx f, double x) { return f(x); }
/* Calls f n times with x: the bridge's round trip, measured. */
double call_many(fx f, int32_t n) {
    double s = 0;
    for (int32_t i = 0; i < n; ++i) s += f((double)(i % 7));
    return s;
}
typedef int32_t (*ifn)(int32_t);
int32_t apply_int(ifn f, int32_t x) { return f(x); }
typedef float (*ffn)(float);
double float_cb_exact(ffn f) { return f(0.1f) == 0.1f ? 1.0 : 0.0; }
typedef double complex (*cfn)(double complex);
double complex apply_complex(cfn f, double complex z) { return f(z); }
typedef void (*textfn)(char* buf);
int32_t text_cb(textfn f, int32_t want) {
    char buf[8];
    memset(buf, 'x', sizeof buf);
    buf[0] = 0;
    f(buf);
    return buf[7] == 0 && (int32_t)strlen(buf) == want ? 1 : 0;
}
/* A callback from a thread of the library. */
static fx g_thread_fn;
static double g_thread_result;
static void* thread_main(void* arg) {
    (void)arg;
    g_thread_result = g_thread_fn(2.0);
    return 0;
}
double call_from_thread(fx f) {
    pthread_t t;
    g_thread_fn = f;
    g_thread_result = -1;
    if (pthread_create(&t, 0, thread_main, 0) != 0) return -2;
    pthread_join(t, 0);
    return g_thread_result;
}
/* The error function called from a thread of the library. */
static int32_t g_thread_code;
static void* error_thread(void* arg) {
    (void)arg;
    if (TavoretError) TavoretError(g_thread_code, "reported from a thread");
    return 0;
}
double error_from_thread(int32_t code) {
    pthread_t t;
    g_thread_code = code;
    if (pthread_create(&t, 0, error_thread, 0) != 0) return -2;
    pthread_join(t, 0);
    return 5;
}

/* ---- the error function */
static int32_t g_after_error = 0;
double fail_with(int32_t code, int32_t withText, double* out) {
    g_after_error = 0;
    *out = 99;
    if (TavoretError) TavoretError(code, withText ? "custom failure" : 0);
    g_after_error = 1; /* reached only when the error did not unwind */
    return 7;
}
int32_t went_on(void) { return g_after_error; }

/* ---- a structure handed to a callback, and string arrays */
#pragma pack(push, 1)
struct cbs { int8_t c; int32_t l; double d; };
#pragma pack(pop)
typedef double (*sfn)(struct cbs* s);
double struct_cb(sfn f) {
    struct cbs s = {3, 4, 0.5};
    return f(&s);
}
int32_t count_chars(char** rows, int32_t n) {
    int32_t total = 0;
    for (int32_t i = 0; i < n; ++i) total += (int32_t)strlen(rows[i]);
    return total;
}
void cut_rows(char** rows, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (rows[i][0]) rows[i][1] = 0;
}

/* ---- libraries that die: a bad address, an integer division by zero, an
   abort and a recursion that overflows the stack. The argument keeps the
   compiler from seeing the fault. */
int32_t crash_segv(int32_t offset) {
    volatile int32_t* p = (volatile int32_t*)(uintptr_t)offset;
    return *p;
}
int32_t crash_divide(int32_t d) {
    volatile int32_t n = 7, z = d;
    return n / z;
}
int32_t crash_abort(int32_t x) {
    if (x >= 0) abort();
    return x;
}
int32_t crash_overflow(int32_t n) {
    volatile char pad[4096];
    pad[0] = (char)n;
    pad[4095] = (char)n;
    if (n < 0) return 0; /* never: n only grows */
    return crash_overflow(n + 1) + pad[0] + pad[4095];
}

/* ---- a long call that lets nothing in: stays in native code until the
   test sets tav_release (or a minute has passed, so that a broken test
   ends); tav_stalling is 1 while it does, for a test that acts during the
   call and then lets it return */
#include <errno.h>
#include <time.h>
int tav_stalling = 0;
int tav_release = 0;
void stall_until_released(void) {
    __atomic_store_n(&tav_stalling, 1, __ATOMIC_SEQ_CST);
    for (int i = 0; i < 60000 && !__atomic_load_n(&tav_release, __ATOMIC_SEQ_CST); ++i) {
        struct timespec t = {0, 1000000L};
        while (nanosleep(&t, &t) != 0 && errno == EINTR) {
        }
    }
    __atomic_store_n(&tav_release, 0, __ATOMIC_SEQ_CST);
    __atomic_store_n(&tav_stalling, 0, __ATOMIC_SEQ_CST);
}
