// The one exit path: everything a program changed outside itself (the
// terminal's modes and screen, a serial line's settings) is pushed here as
// the step that gives it back.  A normal exit, a signal that ends the
// process (TERM, HUP, INT, QUIT, ABRT, SEGV, USR1, ALRM and every other
// whose default is to end it) and an abort all run the steps that are
// still on the stack, newest first, each at most once.
//
// Steps run inside signal handlers, so they may do only what is safe
// there (write, tcsetattr, close): each prepares its bytes and settings
// beforehand.
//
// Job control: on SIGTSTP the steps marked as suspendable run (the terminal
// is given back), the process stops, and on SIGCONT their resume hooks are
// called from the pump (not from the handler), so they may take the
// terminal again with ordinary calls.
#pragma once

namespace pump {

using RestoreFn = void (*)(void* arg);
using RestoreId = int;

// Pushes a step; `on_resume` (may be null) marks it suspendable: it runs
// when the process is stopped from outside and on_resume is called from the
// pump once the process continues.  Returns an id for pop_restore(), or -1
// when the stack is full.
RestoreId push_restore(RestoreFn undo, void* arg, RestoreFn on_resume = nullptr);

// Takes a step off without running it (the caller gave the thing back
// itself).
void pop_restore(RestoreId id);

// Runs every step still on the stack, newest first (what a normal exit
// does; also called by the handlers).
void run_restores();

}  // namespace pump
