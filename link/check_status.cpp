/*
 * Samples the serial port's modem status once and discards the result.
 */
#include "link/check_status.h"

#include "serial/cport.h"

void CheckStatus() { (void)ComStatus(); }
