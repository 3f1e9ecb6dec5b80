/* A user library with the error cell under its plain name, a function, a
   function exported only with a leading underscore and a variable. */
typedef void (*tav_error_fn)(int code, const char* text);

tav_error_fn TavoretError = 0;
double counter = 0;

double twice(double x) { return 2 * x; }
double _tripled(double x) { return 3 * x; }

/* What the linker stored in the cell. */
void* tav_error_cell(void) { return (void*)TavoretError; }

/* Reports an error through the callback the program handed over. */
int fail_with(int code) {
    if (!TavoretError) return -1;
    TavoretError(code, "tavlink_a refused");
    return 0;
}
