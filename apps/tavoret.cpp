// tavoret: the window program, Tavoret's desktop environment. Everything
// it does is the application shell's main routine (shell/qmain.h): the main
// frame with its splash, global objects and options, the programs of the
// last session or of the command line (`tavoret file.tav ...`), and the
// settings file written when it closes.
#include "shell/qmain.h"

int main(int argc, char** argv) { return appMain(argc, argv); }
