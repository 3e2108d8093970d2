// The on-air row and the station on the air.
#include "on_air.h"

std::string on_air_station() { return {}; }
