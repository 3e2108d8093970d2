// The driver's count of output not yet sent, and a stand-in for devices
// that cannot be asked.
#include "serial/driver_output.h"

#include <sys/ioctl.h>

namespace cport {
namespace {

int ask_driver(int fd, int* queued) { return ioctl(fd, TIOCOUTQ, queued); }

DriverOutputQuery g_query = ask_driver;

}  // namespace

unsigned driver_output(int fd) {
    int queued = 0;
    if (fd < 0 || g_query(fd, &queued) != 0 || queued < 0) return 0;
    return static_cast<unsigned>(queued);
}

void set_driver_output_query(DriverOutputQuery query) { g_query = query ? query : ask_driver; }

}  // namespace cport
