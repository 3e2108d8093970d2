// Display adapter detection: which adapters are installed and which one
// drives the display.  The results land in the adapter records of video.h.
#pragma once

namespace winlib {

int get_video_adapter();
int hercules_present();
int ramfont_support_found();
int set_hercules_config(int value);

}  // namespace winlib
