// The help page of F1.
#pragma once

void r8help();
