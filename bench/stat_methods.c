/* Ways to read the modification times of one directory's files, to choose how the
 * snapshot should do it. Reads the directory once, then stats every entry not beginning
 * with "." by one of the methods below, then forms every regular file's time text
 * "yy/mm/dd hh:nn:ss" on the main thread (never inside the stat threads, where glibc's
 * localtime_r would serialise them on its lock) unless the method says otherwise.
 *
 *   stat_methods DIR METHOD THREADS [FORMAT]
 *     METHOD  fstatat        fstatat(dirfd, name) on THREADS threads
 *             fstatat-inside the same, with the time text formed inside the threads
 *             fstatat-overlap the same, the THREADS threads starting on the first names
 *                            while the main thread still reads the directory
 *             statx          statx(dirfd, name, STATX_TYPE | STATX_MTIME)
 *             uring          IORING_OP_STATX through liburing, one ring per thread
 *                            (built only with -DWITH_URING)
 *     FORMAT  localtime      localtime_r for every time (the default)
 *             hourcache      localtime_r twice per hour of universal time, reused for
 *                            every time of an hour over which the zone's offset holds
 *
 * One run per process: run it several times (bench/stat_methods.sh does) and compare the
 * totals. Prints: method=M threads=N format=F files=N regular=N readdir_s=S stat_s=S
 * format_s=S total_s=S checksum=C   (a hash of every time text in directory order: equal
 * checksums show that two variants formed the same texts). With fstatat-overlap, readdir_s
 * includes the stats done meanwhile and stat_s is only what is left after the read.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#ifdef WITH_URING
#include <liburing.h>
#endif

enum { kChunk = 512, kRingDepth = 256, kBlockShift = 12, kBlock = 1 << kBlockShift };

struct Entry {
    const char* name;
    int32_t state; /* 1 regular file, 0 something else, -1 could not be read */
    int64_t mtime;
    char text[18]; /* "yy/mm/dd hh:nn:ss" */
};

/* Entries live in blocks that never move, so that stat threads can work on the first ones
 * while the directory is still being read. */
struct Block {
    struct Entry entries[kBlock];
    char names[kBlock * 256];
    size_t used;
};
static struct Block* blocks[1 << 16];
static size_t count;
static int dirFd;
static atomic_size_t nextChunk; /* the next chunk of kChunk entries to stat */
static atomic_size_t ready;     /* entries read so far */
static atomic_int readingDone;
static int formatInside;
static int hourCache;

static struct Entry* At(size_t i) {
    return &blocks[i >> kBlockShift]->entries[i & (kBlock - 1)];
}

static double Now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static void ReadDirectory(DIR* dir) {
    struct dirent* e;
    while ((e = readdir(dir)) != NULL) {
        if (e->d_name[0] == '.') continue;
        struct Block** b = &blocks[count >> kBlockShift];
        if (!*b) {
            *b = malloc(sizeof **b);
            if (!*b || count >> kBlockShift >= (1 << 16) - 1) {
                fprintf(stderr, "too many names\n");
                exit(1);
            }
            (*b)->used = 0;
        }
        size_t len = strlen(e->d_name) + 1;
        struct Entry* entry = &(*b)->entries[count & (kBlock - 1)];
        entry->name = memcpy((*b)->names + (*b)->used, e->d_name, len);
        entry->state = -1;
        entry->mtime = 0;
        (*b)->used += len;
        ++count;
        if (count % kChunk == 0) atomic_store_explicit(&ready, count, memory_order_release);
    }
    atomic_store_explicit(&ready, count, memory_order_release);
    atomic_store(&readingDone, 1);
}

static void Two(char* out, int v) {
    v %= 100;
    if (v < 0) v = -v;
    out[0] = (char)('0' + v / 10);
    out[1] = (char)('0' + v % 10);
}

static void TextOf(const struct tm* tm, char* out) {
    memcpy(out, "00/00/00 00:00:00", 18);
    Two(out, tm->tm_year + 1900);
    Two(out + 3, tm->tm_mon + 1);
    Two(out + 6, tm->tm_mday);
    Two(out + 9, tm->tm_hour);
    Two(out + 12, tm->tm_min);
    Two(out + 15, tm->tm_sec);
}

/* The hour cache: for one hour of universal time, the broken-down local time at its first
 * and at its last second, usable when the zone's offset is the same at both. A zone whose
 * offset is not a whole number of hours starts a new local hour inside it: times before
 * that take the first, later ones the last. Few distinct hours are met in one directory,
 * so a small direct-mapped table is enough. */
struct Hour {
    int64_t start;
    int valid;
    struct tm first, last;
};
static struct Hour hours[4096];

static void FormatOne(struct Entry* e) {
    time_t t = (time_t)e->mtime;
    struct tm tm;
    if (hourCache) {
        int64_t start = e->mtime - ((e->mtime % 3600) + 3600) % 3600;
        struct Hour* h = &hours[(uint64_t)(start / 3600) % 4096];
        if (h->start != start || !h->valid) {
            time_t a = (time_t)start, b = (time_t)(start + 3599);
            h->valid = localtime_r(&a, &h->first) && localtime_r(&b, &h->last) &&
                       h->first.tm_gmtoff == h->last.tm_gmtoff;
            h->start = start;
        }
        if (h->valid) {
            int into = h->first.tm_min * 60 + h->first.tm_sec + (int)(e->mtime - start);
            tm = into < 3600 ? h->first : h->last;
            into %= 3600;
            tm.tm_min = into / 60;
            tm.tm_sec = into % 60;
            TextOf(&tm, e->text);
            return;
        }
    }
    localtime_r(&t, &tm);
    TextOf(&tm, e->text);
}

static void Note(struct Entry* e, int ok, mode_t mode, int64_t mtime) {
    e->state = !ok ? -1 : S_ISREG(mode) ? 1 : 0;
    e->mtime = mtime;
    if (formatInside && e->state == 1) FormatOne(e);
}

/* The next chunk of entries to stat, waiting while the directory is still being read. */
static int Claim(size_t* from, size_t* to) {
    size_t begin = atomic_fetch_add(&nextChunk, 1) * kChunk, end = begin + kChunk;
    for (;;) {
        int done = atomic_load(&readingDone);
        size_t have = atomic_load_explicit(&ready, memory_order_acquire);
        if (have >= end) break;
        if (done) {
            if (begin >= have) return 0;
            end = have;
            break;
        }
        sched_yield();
    }
    *from = begin;
    *to = end;
    return 1;
}

static void* ByFstatat(void* unused) {
    (void)unused;
    size_t from, to;
    while (Claim(&from, &to)) {
        for (size_t i = from; i < to; ++i) {
            struct stat st;
            int ok = fstatat(dirFd, At(i)->name, &st, 0) == 0;
            Note(At(i), ok, ok ? st.st_mode : 0, ok ? (int64_t)st.st_mtime : 0);
        }
    }
    return NULL;
}

static void* ByStatx(void* unused) {
    (void)unused;
    size_t from, to;
    while (Claim(&from, &to)) {
        for (size_t i = from; i < to; ++i) {
            struct statx sx;
            int ok = statx(dirFd, At(i)->name, AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_MTIME,
                           &sx) == 0;
            Note(At(i), ok, ok ? sx.stx_mode : 0, ok ? (int64_t)sx.stx_mtime.tv_sec : 0);
        }
    }
    return NULL;
}

#ifdef WITH_URING
/* Keeps up to kRingDepth statx requests in flight; each completion hands its buffer to
 * the next entry. */
static void* ByUring(void* unused) {
    (void)unused;
    struct io_uring ring;
    if (io_uring_queue_init(kRingDepth, &ring, 0) != 0) {
        fprintf(stderr, "io_uring_queue_init failed\n");
        exit(1);
    }
    static _Thread_local struct statx buffers[kRingDepth];
    static _Thread_local size_t owner[kRingDepth];
    int freeSlots[kRingDepth];
    int nFree = kRingDepth;
    for (int s = 0; s < kRingDepth; ++s) freeSlots[s] = s;
    size_t from = 0, to = 0, i = 0;
    int more = Claim(&from, &to);
    i = from;
    int inFlight = 0;
    while (more || inFlight > 0) {
        int queued = 0;
        while (more && nFree > 0) {
            if (i == to) {
                more = Claim(&from, &to);
                i = from;
                if (!more) break;
            }
            struct io_uring_sqe* sqe = io_uring_get_sqe(&ring);
            if (!sqe) break;
            int slot = freeSlots[--nFree];
            owner[slot] = i;
            io_uring_prep_statx(sqe, dirFd, At(i)->name, AT_STATX_SYNC_AS_STAT,
                                STATX_TYPE | STATX_MTIME, &buffers[slot]);
            io_uring_sqe_set_data64(sqe, (uint64_t)slot);
            ++i;
            ++queued;
        }
        if (queued > 0 || inFlight > 0) {
            io_uring_submit_and_wait(&ring, 1);
            inFlight += queued;
        }
        struct io_uring_cqe* cqe;
        unsigned head, seen = 0;
        io_uring_for_each_cqe(&ring, head, cqe) {
            int slot = (int)cqe->user_data;
            int ok = cqe->res == 0;
            Note(At(owner[slot]), ok, ok ? buffers[slot].stx_mode : 0,
                 ok ? (int64_t)buffers[slot].stx_mtime.tv_sec : 0);
            freeSlots[nFree++] = slot;
            ++seen;
        }
        io_uring_cq_advance(&ring, seen);
        inFlight -= (int)seen;
    }
    io_uring_queue_exit(&ring);
    return NULL;
}
#endif

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s DIR METHOD THREADS [localtime|hourcache]\n", argv[0]);
        return 2;
    }
    const char* method = argv[2];
    int threads = atoi(argv[3]);
    if (threads < 1) threads = 1;
    const char* format = argc > 4 ? argv[4] : "localtime";
    hourCache = strcmp(format, "hourcache") == 0;
    void* (*body)(void*) = NULL;
    int overlap = 0;
    if (strcmp(method, "fstatat") == 0) {
        body = ByFstatat;
    } else if (strcmp(method, "fstatat-inside") == 0) {
        body = ByFstatat;
        formatInside = 1;
    } else if (strcmp(method, "fstatat-overlap") == 0) {
        body = ByFstatat;
        overlap = 1;
    } else if (strcmp(method, "statx") == 0) {
        body = ByStatx;
#ifdef WITH_URING
    } else if (strcmp(method, "uring") == 0) {
        body = ByUring;
#endif
    } else {
        fprintf(stderr, "unknown method: %s\n", method);
        return 2;
    }
    tzset();

    double t0 = Now();
    DIR* dir = opendir(argv[1]);
    if (!dir) {
        perror(argv[1]);
        return 1;
    }
    dirFd = dirfd(dir);
    pthread_t* ids = calloc((size_t)threads, sizeof *ids);
    if (overlap) {
        for (int k = 0; k < threads; ++k) pthread_create(&ids[k], NULL, body, NULL);
    }
    ReadDirectory(dir);
    double t1 = Now();
    if (!overlap && threads == 1) {
        body(NULL);
    } else {
        if (!overlap) {
            for (int k = 0; k < threads; ++k) pthread_create(&ids[k], NULL, body, NULL);
        }
        for (int k = 0; k < threads; ++k) pthread_join(ids[k], NULL);
    }
    free(ids);
    double t2 = Now();
    unsigned long regular = 0, checksum = 14695981039346656037ul;
    for (size_t i = 0; i < count; ++i) {
        struct Entry* e = At(i);
        if (e->state != 1) continue;
        if (!formatInside) FormatOne(e);
        ++regular;
        for (int k = 0; k < 17; ++k)
            checksum = (checksum ^ (unsigned char)e->text[k]) * 1099511628211ul;
    }
    double t3 = Now();
    closedir(dir);
    for (size_t b = 0; blocks[b]; ++b) free(blocks[b]);
    double t4 = Now();
    printf(
        "method=%s threads=%d format=%s files=%zu regular=%lu readdir_s=%.6f stat_s=%.6f "
        "format_s=%.6f total_s=%.6f checksum=%lu\n",
        method, threads, format, count, regular, t1 - t0, t2 - t1, t3 - t2, t4 - t0, checksum);
    return 0;
}
