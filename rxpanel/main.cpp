#include "program_shell.h"

int main(int argc, char** argv) { return rxpanel::rxpanel_main(argc, argv); }
