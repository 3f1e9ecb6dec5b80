/* A user library that has the error cell only under the underscore name. */
typedef void (*tav_error_fn)(int code, const char* text);

tav_error_fn _TavoretError = 0;

double half(double x) { return x / 2; }
void* tav_error_cell(void) { return (void*)_TavoretError; }
