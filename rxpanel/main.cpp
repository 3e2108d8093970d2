#include "rxpanel.h"

using namespace winlib;

int main(int argc, char** argv) { return rxpanel_main(argc, argv); }
