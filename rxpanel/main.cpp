#include "rxpanel.h"

int main(int argc, char** argv) { return rxpanel_main(argc, argv); }
