// ALT-C: the next COM port.
#pragma once

void switch_port();
