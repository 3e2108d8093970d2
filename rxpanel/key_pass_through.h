// The key pass-through that every command-sending dialog takes first (and
// some menus on every pass while they wait for a key): a byte from the
// receiver is discarded, and a key already pressed goes to the receiver as
// its character alone.
#pragma once

namespace rxpanel {

// When a byte from the receiver waits, discards it and, if a key waits
// too, takes it and sends its character alone.  While the pump reads
// records for others, only a line end is discarded: the bytes of a record
// are left for the record reader, and no key goes meanwhile.  While the
// control port has clients, or a program has the shared line open, no key
// goes either, so no command of theirs ever carries a byte of the operator's.  Looks at the
// keyboard without waiting: a key that is not there yet stays for the
// caller's own key read, so keys typed while the queue drains reach the
// dialog.
// The port's modem status is sampled after it, as after every wait.
void key_pass_through();

}  // namespace rxpanel
