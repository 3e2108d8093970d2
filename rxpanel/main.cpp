#include "program_shell.h"

int main(int argc, char** argv) { return rxpanel_main(argc, argv); }
