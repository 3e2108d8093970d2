/*
 * Hands the command line to program_main and exits with its result.
 */
#include "program_shell.h"

int main(int argc, char** argv) { return rxpanel::program_main(argc, argv); }
