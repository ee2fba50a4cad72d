/* Loaded into the corvel binary with LD_PRELOAD by the fault tests: makes one
 * kind of file-system call fail, or lets a file appear right after it, for
 * the paths the test names. Without CORVEL_FAULT_CALL every call passes
 * straight through.
 *
 *   CORVEL_FAULT_CALL   one or more of these, separated by commas: "stat"
 *                       (stat, lstat, fstatat, statx and their 64-bit
 *                       names), "open" (open, openat and their 64-bit
 *                       names), "openat2" (the system call made through
 *                       syscall(); its path is taken below its directory's),
 *                       "fsync" (fsync, fdatasync; the path is the one the
 *                       descriptor was opened with), "write" (write; the
 *                       path as for fsync), "rename" (rename, renameat,
 *                       renameat2; the path is the new name, as given),
 *                       "readdir" (readdir, readdir64: the listing of the
 *                       directory at the path fails part-way), "readlink"
 *                       (readlink, readlinkat; the path as given) and
 *                       "unlink" (unlink, unlinkat; the path as given)
 *   CORVEL_FAULT_PATH   the path the call must name, exactly; with a final
 *                       "*", any path that begins with the rest
 *   CORVEL_FAULT_AT     which matching call is hit: 1 for the first, 2 for
 *                       the second, ...; 0 or unset: every one
 *   CORVEL_FAULT_ONWARD when set, the CORVEL_FAULT_AT-th matching call and
 *                       every one after it are hit (a disk that fills up)
 *   CORVEL_FAULT_ERRNO  the error the hit call fails with (default EIO)
 *   CORVEL_FAULT_APPEAR when set, the hit call is not failed: it runs, and
 *                       then a file holding this text appears at its path,
 *                       with the folders above it, unless something is there
 *                       already (a file made by someone else between a look
 *                       and a move) */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <dirent.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

static atomic_long matching;

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static int named(const char* path) {
    const char* wanted = getenv("CORVEL_FAULT_PATH");
    if (wanted == NULL || path == NULL) return 0;
    const size_t length = strlen(wanted);
    if (length > 0 && wanted[length - 1] == '*') return strncmp(path, wanted, length - 1) == 0;
    return strcmp(path, wanted) == 0;
}

/* Whether `call` is one of the kinds the test named. */
static int chosen(const char* call) {
    const char* kinds = getenv("CORVEL_FAULT_CALL");
    const size_t length = strlen(call);
    for (const char* at = kinds; at != NULL && *at != '\0'; at = strchr(at, ',') ? strchr(at, ',') + 1 : NULL)
        if (strncmp(at, call, length) == 0 && (at[length] == ',' || at[length] == '\0')) return 1;
    return 0;
}

/* Whether this call of kind `call` on `path` is the one to hit. */
static int hit(const char* call, const char* path) {
    if (!chosen(call) || !named(path)) return 0;
    const long seen = atomic_fetch_add(&matching, 1) + 1;
    const char* at = getenv("CORVEL_FAULT_AT");
    const long wanted = at == NULL ? 0 : atol(at);
    if (getenv("CORVEL_FAULT_ONWARD") != NULL) return seen >= wanted;
    return wanted == 0 || seen == wanted;
}

static int faultErrno(void) {
    const char* text = getenv("CORVEL_FAULT_ERRNO");
    return text == NULL ? EIO : atoi(text);
}

/* After a hit call that ran: the file that appears, if asked for. Returns the call's result. */
static int appear(const char* path, int result) {
    const char* text = getenv("CORVEL_FAULT_APPEAR");
    const int saved = errno;
    /* The folders above it first, as whoever makes the file would. */
    char parent[4096];
    snprintf(parent, sizeof parent, "%s", path);
    for (char* slash = strchr(parent + 1, '/'); slash != NULL; slash = strchr(slash + 1, '/')) {
        *slash = '\0';
        mkdir(parent, 0755);
        *slash = '/';
    }
    int (*realOpen)(const char*, int, ...) = NEXT(open);
    const int fd = realOpen(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (write(fd, text, strlen(text)) < 0) { /* the test sees what arrived */
        }
        close(fd);
    }
    errno = saved;
    return result;
}

static int appearing(void) {
    return getenv("CORVEL_FAULT_APPEAR") != NULL;
}

#define STAT_LIKE(name, ...)                                                                       \
    if (hit("stat", path)) {                                                                       \
        if (!appearing()) {                                                                        \
            errno = faultErrno();                                                                  \
            return -1;                                                                             \
        }                                                                                          \
        return appear(path, NEXT(name)(__VA_ARGS__));                                              \
    }                                                                                              \
    return NEXT(name)(__VA_ARGS__);

int stat(const char* path, struct stat* status) { STAT_LIKE(stat, path, status) }
int lstat(const char* path, struct stat* status) { STAT_LIKE(lstat, path, status) }
int stat64(const char* path, struct stat64* status) { STAT_LIKE(stat64, path, status) }
int lstat64(const char* path, struct stat64* status) { STAT_LIKE(lstat64, path, status) }
int fstatat(int directory, const char* path, struct stat* status, int flags) {
    STAT_LIKE(fstatat, directory, path, status, flags)
}
int fstatat64(int directory, const char* path, struct stat64* status, int flags) {
    STAT_LIKE(fstatat64, directory, path, status, flags)
}
int statx(int directory, const char* path, int flags, unsigned int mask, struct statx* status) {
    STAT_LIKE(statx, directory, path, flags, mask, status)
}

#define OPEN_LIKE(name, ...)                                                                       \
    mode_t mode = 0;                                                                               \
    if (flags & (O_CREAT | __O_TMPFILE)) {                                                         \
        va_list rest;                                                                              \
        va_start(rest, flags);                                                                     \
        mode = va_arg(rest, mode_t);                                                               \
        va_end(rest);                                                                              \
    }                                                                                              \
    if (hit("open", path)) {                                                                       \
        errno = faultErrno();                                                                      \
        return -1;                                                                                 \
    }                                                                                              \
    return NEXT(name)(__VA_ARGS__, mode);

/* The path a descriptor was opened with, as the kernel keeps it. */
static int pathOf(int fd, char* path, size_t size) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = NEXT(readlink)(link, path, size - 1);
    if (length < 0) return 0;
    path[length] = '\0';
    return 1;
}

int open(const char* path, int flags, ...) { OPEN_LIKE(open, path, flags) }
int open64(const char* path, int flags, ...) { OPEN_LIKE(open64, path, flags) }
int openat(int directory, const char* path, int flags, ...) { OPEN_LIKE(openat, directory, path, flags) }
int openat64(int directory, const char* path, int flags, ...) { OPEN_LIKE(openat64, directory, path, flags) }

#define SYNC_LIKE(name)                                                                            \
    char path[4096];                                                                               \
    if (getenv("CORVEL_FAULT_CALL") != NULL && pathOf(fd, path, sizeof path) && hit("fsync", path)) { \
        errno = faultErrno();                                                                      \
        return -1;                                                                                 \
    }                                                                                              \
    return NEXT(name)(fd);

int fsync(int fd) { SYNC_LIKE(fsync) }
int fdatasync(int fd) { SYNC_LIKE(fdatasync) }

ssize_t write(int fd, const void* bytes, size_t count) {
    char path[4096];
    if (chosen("write") && pathOf(fd, path, sizeof path) && hit("write", path)) {
        errno = faultErrno();
        return -1;
    }
    return NEXT(write)(fd, bytes, count);
}

#define READDIR_LIKE(name)                                                                         \
    char path[4096];                                                                               \
    if (chosen("readdir") && pathOf(dirfd(directory), path, sizeof path) && hit("readdir", path)) { \
        errno = faultErrno();                                                                      \
        return NULL;                                                                               \
    }                                                                                              \
    return NEXT(name)(directory);

struct dirent* readdir(DIR* directory) { READDIR_LIKE(readdir) }
struct dirent64* readdir64(DIR* directory) { READDIR_LIKE(readdir64) }

int rename(const char* from, const char* to) {
    if (hit("rename", to)) {
        errno = faultErrno();
        return -1;
    }
    return NEXT(rename)(from, to);
}
int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) {
    if (hit("rename", to)) {
        errno = faultErrno();
        return -1;
    }
    return NEXT(renameat)(fromDirectory, from, toDirectory, to);
}
int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to, unsigned int flags) {
    if (hit("rename", to)) {
        errno = faultErrno();
        return -1;
    }
    return NEXT(renameat2)(fromDirectory, from, toDirectory, to, flags);
}

ssize_t readlink(const char* path, char* buffer, size_t size) {
    if (hit("readlink", path)) {
        errno = faultErrno();
        return -1;
    }
    return NEXT(readlink)(path, buffer, size);
}
ssize_t readlinkat(int directory, const char* path, char* buffer, size_t size) {
    if (hit("readlink", path)) {
        errno = faultErrno();
        return -1;
    }
    return NEXT(readlinkat)(directory, path, buffer, size);
}

int unlink(const char* path) {
    if (hit("unlink", path)) {
        errno = faultErrno();
        return -1;
    }
    return NEXT(unlink)(path);
}
int unlinkat(int directory, const char* path, int flags) {
    if (hit("unlink", path)) {
        errno = faultErrno();
        return -1;
    }
    return NEXT(unlinkat)(directory, path, flags);
}

/* openat2 has no wrapper in the C library: the program makes it through syscall(). */
long syscall(long number, ...) {
    va_list rest;
    va_start(rest, number);
    long arguments[6];
    for (int i = 0; i < 6; ++i) arguments[i] = va_arg(rest, long);
    va_end(rest);
    if (number == SYS_openat2 && getenv("CORVEL_FAULT_CALL") != NULL) {
        char path[4096];
        const char* relative = (const char*)arguments[1];
        if (pathOf((int)arguments[0], path, sizeof path) &&
            strlen(path) + 1 + strlen(relative) < sizeof path) {
            strcat(path, "/");
            strcat(path, relative);
            if (hit("openat2", path)) {
                errno = faultErrno();
                return -1;
            }
        }
    }
    return NEXT(syscall)(number, arguments[0], arguments[1], arguments[2], arguments[3], arguments[4],
                         arguments[5]);
}
