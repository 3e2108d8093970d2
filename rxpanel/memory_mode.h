// Memory mode (ALT-M).
#pragma once

void memory();
