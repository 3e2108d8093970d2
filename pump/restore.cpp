// The restore stack and the handlers that run it.  The stack is a fixed
// array of plain function pointers, so a handler never meets a half-made
// entry or an allocation.
#include "pump/restore.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "pump/pump.h"

namespace pump {
namespace {

struct Step {
    RestoreFn undo = nullptr;
    void* arg = nullptr;
    RestoreFn on_resume = nullptr;
    volatile sig_atomic_t live = 0;
    volatile sig_atomic_t suspended = 0;  // undone for a stop, to be resumed
};

constexpr int kMaxSteps = 16;
std::array<Step, kMaxSteps> g_steps;
int g_top = 0;  // steps above this are free; order of pushing is order of index
bool g_installed = false;
volatile sig_atomic_t g_continued = 0;
int g_wake[2] = {-1, -1};
WatchId g_wake_watch = 0;

// Every signal whose default action ends the process.  SIGKILL and
// SIGSTOP cannot be caught; SIGTSTP, SIGTTIN and SIGTTOU stop it instead.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,
                                  SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ,
                                  SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR, SIGSYS, SIGSTKFLT};

void run_all() {
    for (int i = g_top - 1; i >= 0; --i) {
        Step& s = g_steps[i];
        if (!s.live) continue;
        s.live = 0;  // first: a fault inside the step must not run it again
        if (!s.suspended) s.undo(s.arg);
    }
}

void on_ending_signal(int sig) {
    const int saved = errno;
    run_all();
    errno = saved;
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void on_continue(int) {
    const int saved = errno;
    g_continued = 1;
    if (g_wake[1] >= 0) {
        const char b = 0;
        [[maybe_unused]] ssize_t n = ::write(g_wake[1], &b, 1);
    }
    errno = saved;
}

void on_stop_signal(int sig) {
    const int saved = errno;
    for (int i = g_top - 1; i >= 0; --i) {
        Step& s = g_steps[i];
        if (s.live && s.on_resume && !s.suspended) {
            s.undo(s.arg);
            s.suspended = 1;
        }
    }
    // Stop with the default action, then come back here on SIGCONT.
    ::signal(sig, SIG_DFL);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    ::raise(sig);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
    // Here after SIGCONT, or at once when the kernel dropped the stop (a
    // process group without a shell to continue it): either way the
    // program goes on and takes the terminal again.
    on_continue(SIGCONT);
    errno = saved;
}

// In the pump: the process continued after a stop.
void resume_steps() {
    if (!g_continued) return;
    g_continued = 0;
    for (Step& s : g_steps) {
        if (s.live && s.suspended) {
            s.suspended = 0;
            s.on_resume(s.arg);
        }
    }
}

void install() {
    if (g_installed) return;
    g_installed = true;
    for (int sig : kEndingSignals) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        // A signal the caller chose to ignore (nohup, or SIGXFSZ so that a
        // write at the size limit fails instead) stays ignored.
        if (old.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = on_ending_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(sig, &sa, nullptr);
    }
    if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) == 0) {
        FdWatch w;
        w.fd = g_wake[0];
        w.on_readable = [] {
            char buf[16];
            while (::read(g_wake[0], buf, sizeof buf) > 0) {
            }
            resume_steps();
        };
        g_wake_watch = watch(std::move(w));
    }
    for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = on_stop_signal;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
    struct sigaction sc {};
    sc.sa_handler = on_continue;
    sigemptyset(&sc.sa_mask);
    sc.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &sc, nullptr);
    std::atexit(run_restores);
}

}  // namespace

RestoreId push_restore(RestoreFn undo, void* arg, RestoreFn on_resume) {
    install();
    if (g_top >= kMaxSteps) return -1;
    Step& s = g_steps[g_top];
    s.undo = undo;
    s.arg = arg;
    s.on_resume = on_resume;
    s.suspended = 0;
    s.live = 1;
    return g_top++;
}

void pop_restore(RestoreId id) {
    if (id < 0 || id >= g_top) return;
    g_steps[id].live = 0;
    while (g_top > 0 && !g_steps[g_top - 1].live) --g_top;
}

void run_restores() { run_all(); }

}  // namespace pump
