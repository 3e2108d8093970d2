// Sending commands one byte at a time.
#include "link/commands.h"
#include "serial/cport.h"

namespace r8 {

void send(const Command& c) {
    for (char ch : c.text()) ComPutc(static_cast<unsigned char>(ch));
}

void send_char(char c) { ComPutc(static_cast<unsigned char>(c)); }

}  // namespace r8
