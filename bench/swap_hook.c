/* Preloaded into the pebblewick program by window_bench.py: every SDL_GL_SwapWindow is timed on
 * the monotonic and the process's CPU clocks, with the moment the frame loop last woke from its
 * pacing sleep or began a tick before it (so a frame's own time is wake to swap, whatever the gaps
 * between frames and the ticks that presented nothing),
 * and written as one line "<seconds> <cpu seconds> <woke seconds> <woke cpu seconds>" to the file
 * named by PW_SWAP_LOG when the program ends. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#define MAX_SWAPS (60 * 60 * 10)

static double wall[MAX_SWAPS], cpu[MAX_SWAPS], wokeWall[MAX_SWAPS], wokeCpu[MAX_SWAPS];
static int swaps;
static double lastWokeWall, lastWokeCpu;
static int inSwap;

static double seconds(clockid_t id) {
    struct timespec t;
    clock_gettime(id, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* dlsym hands back an object pointer; POSIX lets it be a function's. */
static void* next(const char* name) { return dlsym(RTLD_NEXT, name); }

static int mainThread(void) { return syscall(SYS_gettid) == getpid(); }

static void woke(void) {
    if (inSwap || !mainThread()) return;
    lastWokeWall = seconds(CLOCK_MONOTONIC);
    lastWokeCpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
}

/* The frame loop paces itself with std::this_thread::sleep_until, which sleeps in one of these. */
int nanosleep(const struct timespec* req, struct timespec* rem) {
    static int (*real)(const struct timespec*, struct timespec*) = 0;
    if (!real) {
        void* found = next("nanosleep");
        memcpy(&real, &found, sizeof real);
    }
    int r = real(req, rem);
    woke();
    return r;
}

int clock_nanosleep(clockid_t id, int flags, const struct timespec* req, struct timespec* rem) {
    static int (*real)(clockid_t, int, const struct timespec*, struct timespec*) = 0;
    if (!real) {
        void* found = next("clock_nanosleep");
        memcpy(&real, &found, sizeof real);
    }
    int r = real(id, flags, req, rem);
    woke();
    return r;
}

/* A tick of the frame loop begins with its events; one that draws without presenting (a new
 * scene's first frame drawn over ticks) leaves no swap, and the loop behind its time does not
 * sleep, so the first poll after a gap starts the next frame's time as a wake would. The polls
 * of one tick follow each other within microseconds. */
int SDL_PollEvent(void* event) {
    static int (*real)(void*) = 0;
    static double lastPoll;
    if (!real) {
        void* found = next("SDL_PollEvent");
        memcpy(&real, &found, sizeof real);
    }
    if (mainThread()) {
        const double now = seconds(CLOCK_MONOTONIC);
        if (now - lastPoll > 0.002) woke();
        lastPoll = now;
    }
    return real ? real(event) : 0;
}

void SDL_GL_SwapWindow(void* window) {
    static void (*real)(void*) = 0;
    if (!real) {
        void* found = next("SDL_GL_SwapWindow");
        memcpy(&real, &found, sizeof real);
    }
    inSwap = 1;
    if (real) real(window);
    inSwap = 0;
    if (swaps < MAX_SWAPS) {
        wall[swaps] = seconds(CLOCK_MONOTONIC);
        cpu[swaps] = seconds(CLOCK_PROCESS_CPUTIME_ID);
        wokeWall[swaps] = lastWokeWall;
        wokeCpu[swaps] = lastWokeCpu;
        ++swaps;
    }
}

/* The program's clean exit (window closed or SIGTERM) runs this. */
__attribute__((destructor)) static void writeSwaps(void) {
    const char* file = getenv("PW_SWAP_LOG");
    if (!file) return;
    FILE* f = fopen(file, "w");
    if (!f) return;
    /* The start line: when the process ended and its CPU then, so still stretches count too. */
    fprintf(f, "end %.6f %.6f\n", seconds(CLOCK_MONOTONIC), seconds(CLOCK_PROCESS_CPUTIME_ID));
    for (int i = 0; i < swaps; ++i)
        fprintf(f, "%.6f %.6f %.6f %.6f\n", wall[i], cpu[i], wokeWall[i], wokeCpu[i]);
    fclose(f);
}
