/* A relay on loopback that makes a local server as far away as a remote
 * one: it adds a round trip of DELAY milliseconds to every connection and
 * to every exchange on it.
 *
 *   latency_relay --target PORT --delay MS --seconds N
 *                 [--port PORT] [--listen-host ADDR] [--target-host ADDR]
 *
 * Listens on --listen-host (127.0.0.1) at --port (0: a free one), prints
 * "port N" as its first line, and forwards every connection to
 * --target-host (127.0.0.1) at --target. A new connection waits DELAY ms
 * before the relay connects it through (the round trip of the handshake),
 * and every burst of bytes, in either direction, is handed on DELAY / 2 ms
 * after it arrived (so a request and its answer cost one round trip more);
 * bursts keep their order, and a burst that arrives while another waits is
 * not held up further by it. A side that closes its sending half has the
 * other side's closed after its last burst. The relay ends by itself after
 * --seconds, whatever is open then.
 *
 * Both addresses must lie in 127.0.0.0/8: the relay refuses any other, so
 * that nothing it forwards can leave the machine. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

enum {
  kBurst = 1 << 16,     /* the most bytes read at once */
  kMaxQueued = 8 << 20, /* the most bytes waiting in one direction */
};

static struct sockaddr_in target_address;
static long delay_ms;

static int64_t NowNs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

/* Sleeps until the monotonic clock reads at least until_ns. */
static void SleepUntil(int64_t until_ns) {
  for (;;) {
    const int64_t left = until_ns - NowNs();
    if (left <= 0) return;
    struct timespec pause = {left / 1000000000, left % 1000000000};
    nanosleep(&pause, NULL);
  }
}

static int SendAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    bytes += n;
    size -= (size_t)n;
  }
  return 0;
}

struct Burst {
  struct Burst* next;
  int64_t due_ns;
  size_t size;
  char bytes[];
};

struct Direction {
  int from;
  int to;
};

/* Carries the bytes of one direction, each burst DELAY / 2 ms late. */
static void* Carry(void* arg) {
  const struct Direction* direction = arg;
  const int64_t half_ns = delay_ms * 1000000 / 2;
  struct Burst* head = NULL;
  struct Burst** tail = &head;
  size_t queued = 0;
  int ended = 0;
  int failed = 0;
  char* buffer = malloc(kBurst);
  if (buffer == NULL) failed = 1;
  while (!failed) {
    int64_t now = NowNs();
    while (head != NULL && head->due_ns <= now) {
      struct Burst* done = head;
      if (SendAll(direction->to, done->bytes, done->size) != 0) failed = 1;
      head = done->next;
      if (head == NULL) tail = &head;
      queued -= done->size;
      free(done);
      if (failed) break;
      now = NowNs();
    }
    if (failed || (ended && head == NULL)) break;
    /* Rounded up, so that no burst leaves early. */
    const int timeout_ms = head == NULL ? -1 : (int)((head->due_ns - now + 999999) / 1000000);
    if (ended || queued >= kMaxQueued) {
      SleepUntil(head->due_ns);
      continue;
    }
    struct pollfd ready = {direction->from, POLLIN, 0};
    const int polled = poll(&ready, 1, timeout_ms);
    if (polled < 0 && errno != EINTR) failed = 1;
    if (polled <= 0) continue;
    const ssize_t n = recv(direction->from, buffer, kBurst, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed = 1;
    if (n <= 0) {
      ended = 1;
      continue;
    }
    struct Burst* burst = malloc(sizeof *burst + (size_t)n);
    if (burst == NULL) {
      failed = 1;
      break;
    }
    burst->next = NULL;
    burst->due_ns = NowNs() + half_ns;
    burst->size = (size_t)n;
    memcpy(burst->bytes, buffer, (size_t)n);
    *tail = burst;
    tail = &burst->next;
    queued += (size_t)n;
  }
  while (head != NULL) {
    struct Burst* next = head->next;
    free(head);
    head = next;
  }
  free(buffer);
  if (failed) {
    /* The other direction's wait ends too. */
    shutdown(direction->from, SHUT_RDWR);
    shutdown(direction->to, SHUT_RDWR);
  } else {
    shutdown(direction->to, SHUT_WR);
  }
  return NULL;
}

/* One accepted connection: the handshake's round trip, then both
 * directions until both have ended. */
static void* Relay(void* arg) {
  const int client = (int)(intptr_t)arg;
  SleepUntil(NowNs() + delay_ms * 1000000);
  const int server = socket(AF_INET, SOCK_STREAM, 0);
  if (server >= 0 &&
      connect(server, (const struct sockaddr*)&target_address, sizeof target_address) == 0) {
    struct Direction up = {client, server};
    struct Direction down = {server, client};
    pthread_t other;
    if (pthread_create(&other, NULL, Carry, &down) == 0) {
      Carry(&up);
      pthread_join(other, NULL);
    }
  }
  if (server >= 0) close(server);
  close(client);
  return NULL;
}

/* A dotted IPv4 address in 127.0.0.0/8 into *address; -1 for anything
 * else. */
static int LoopbackAddress(const char* text, struct in_addr* address) {
  if (inet_pton(AF_INET, text, address) != 1) return -1;
  return (ntohl(address->s_addr) >> 24) == 127 ? 0 : -1;
}

static int Usage(void) {
  fprintf(stderr,
          "usage: latency_relay --target PORT --delay MS --seconds N [--port PORT]\n"
          "                     [--listen-host ADDR] [--target-host ADDR]\n");
  return 2;
}

/* A number from 0 to max, else -1. */
static long Number(const char* text, long max) {
  char* end = NULL;
  errno = 0;
  const long value = strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 0 || value > max) return -1;
  return value;
}

int main(int argc, char** argv) {
  const char* listen_host = "127.0.0.1";
  const char* target_host = "127.0.0.1";
  long port = 0, target_port = -1, seconds = -1;
  delay_ms = -1;
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc) return Usage();
    const char* value = argv[i + 1];
    if (strcmp(argv[i], "--target") == 0) {
      target_port = Number(value, 65535);
    } else if (strcmp(argv[i], "--delay") == 0) {
      delay_ms = Number(value, 60000);
    } else if (strcmp(argv[i], "--seconds") == 0) {
      seconds = Number(value, 86400);
    } else if (strcmp(argv[i], "--port") == 0) {
      port = Number(value, 65535);
    } else if (strcmp(argv[i], "--listen-host") == 0) {
      listen_host = value;
    } else if (strcmp(argv[i], "--target-host") == 0) {
      target_host = value;
    } else {
      return Usage();
    }
  }
  if (target_port <= 0 || delay_ms < 0 || seconds <= 0 || port < 0) return Usage();
  struct sockaddr_in listen_address = {.sin_family = AF_INET, .sin_port = htons((uint16_t)port)};
  target_address.sin_family = AF_INET;
  target_address.sin_port = htons((uint16_t)target_port);
  if (LoopbackAddress(listen_host, &listen_address.sin_addr) != 0 ||
      LoopbackAddress(target_host, &target_address.sin_addr) != 0) {
    fprintf(stderr, "latency_relay: addresses must lie in 127.0.0.0/8\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);

  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  socklen_t length = sizeof listen_address;
  if (listener < 0 ||
      bind(listener, (const struct sockaddr*)&listen_address, sizeof listen_address) != 0 ||
      listen(listener, 128) != 0 ||
      getsockname(listener, (struct sockaddr*)&listen_address, &length) != 0) {
    perror("latency_relay: listen");
    return 1;
  }
  printf("port %d\n", ntohs(listen_address.sin_port));
  fflush(stdout);

  const int64_t end_ns = NowNs() + (int64_t)seconds * 1000000000;
  for (;;) {
    const int64_t left_ns = end_ns - NowNs();
    if (left_ns <= 0) break;
    struct pollfd ready = {listener, POLLIN, 0};
    if (poll(&ready, 1, (int)((left_ns + 999999) / 1000000)) <= 0) continue;
    const int client = accept(listener, NULL, NULL);
    if (client < 0) continue;
    pthread_t thread;
    if (pthread_create(&thread, NULL, Relay, (void*)(intptr_t)client) != 0) {
      close(client);
      continue;
    }
    pthread_detach(thread);
  }
  return 0;
}
