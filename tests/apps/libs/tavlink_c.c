/* A user library without an error cell; built into a sub-folder so that a
   name with a directory part can be resolved against a program's folder. */
double negate(double x) { return -x; }
