/* Preloaded into the pebblewick program by window_bench.py: every SDL_GL_SwapWindow is timed on
 * the monotonic clock and on the process's CPU clock, and written as one line
 * "<seconds> <cpu seconds>" to the file named by PW_SWAP_LOG when the program ends. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define MAX_SWAPS (60 * 60 * 10)

static double wall[MAX_SWAPS], cpu[MAX_SWAPS];
static int swaps;

static double seconds(clockid_t id) {
    struct timespec t;
    clock_gettime(id, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

void SDL_GL_SwapWindow(void* window) {
    static void (*real)(void*) = 0;
    if (!real) {
        /* dlsym hands back an object pointer; POSIX lets it be a function's. */
        void* found = dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
        memcpy(&real, &found, sizeof real);
    }
    if (real) real(window);
    if (swaps < MAX_SWAPS) {
        wall[swaps] = seconds(CLOCK_MONOTONIC);
        cpu[swaps] = seconds(CLOCK_PROCESS_CPUTIME_ID);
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
    for (int i = 0; i < swaps; ++i) fprintf(f, "%.6f %.6f\n", wall[i], cpu[i]);
    fclose(f);
}
