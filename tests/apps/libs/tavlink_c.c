/* A user library without an error cell: its TavoretError is a function,
   which must not be written to. Built into a sub-folder so that a name with
   a directory part can be resolved against a program's folder. */
double negate(double x) { return -x; }
int TavoretError(int x) { return x + 1; }
