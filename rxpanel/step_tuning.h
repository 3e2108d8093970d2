// Step tuning on the main panel: Up and Down tune one step, PgUp and PgDn
// ten, Right and Left choose the step.  A step sends the frequency as the
// frequency entry does, then the status request, and the panel follows.
#pragma once

#include "link/record_stream.h"
#include "panel.h"

namespace rxpanel {

// The key handlers.
void step_up(Panel& panel);
void step_down(Panel& panel);
void page_up(Panel& panel);
void page_down(Panel& panel);
void larger_step(Panel& panel);
void smaller_step(Panel& panel);

// Shows the chosen step on the panel ("ARROWS TUNE 5 kHz").
void draw_tuning_step(Panel& panel);

// Called for every record drawn: once a record shows the frequency a step
// sent, later steps count from the records again.
void note_step_answer(Panel& panel, const r8::TakenRecord& record);

}  // namespace rxpanel
