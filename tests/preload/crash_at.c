/* Loaded into the corvel binary with LD_PRELOAD by the crash tests: kills the
 * process with SIGKILL just before its N-th rename (rename, renameat,
 * renameat2) when CORVEL_CRASH_RENAME=N, and just before its N-th unlink
 * (unlink, unlinkat, remove) when CORVEL_CRASH_UNLINK=N. Without either
 * variable every call passes straight through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static atomic_long renames;
static atomic_long unlinks;

static void count(atomic_long* counter, const char* variable) {
    const char* limit = getenv(variable);
    if (limit == NULL) return;
    const long seen = atomic_fetch_add(counter, 1) + 1;
    if (seen == atol(limit)) kill(getpid(), SIGKILL);
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

int rename(const char* from, const char* to) {
    count(&renames, "CORVEL_CRASH_RENAME");
    return NEXT(rename)(from, to);
}

int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) {
    count(&renames, "CORVEL_CRASH_RENAME");
    return NEXT(renameat)(fromDirectory, from, toDirectory, to);
}

int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to, unsigned int flags) {
    count(&renames, "CORVEL_CRASH_RENAME");
    return NEXT(renameat2)(fromDirectory, from, toDirectory, to, flags);
}

int unlink(const char* path) {
    count(&unlinks, "CORVEL_CRASH_UNLINK");
    return NEXT(unlink)(path);
}

int unlinkat(int directory, const char* path, int flags) {
    count(&unlinks, "CORVEL_CRASH_UNLINK");
    return NEXT(unlinkat)(directory, path, flags);
}

int remove(const char* path) {
    count(&unlinks, "CORVEL_CRASH_UNLINK");
    return NEXT(remove)(path);
}
