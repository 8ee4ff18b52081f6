/* A search service that answers every request with a result page meant to
 * take a client's memory, for the memory part of the benchmark suite:
 *
 *   hostile_server announced       a header announcing a body of 256 MiB
 *                                  (Content-Length), then a body that never
 *                                  ends
 *   hostile_server endless         a header without a length, then a body
 *                                  that never ends
 *   hostile_server links BYTES     a page of BYTES bytes of tiny links, one
 *                                  every ten bytes ("http:/x" and its quotes
 *                                  and a blank)
 *   hostile_server hrefs BYTES     a page of BYTES bytes of distinct links
 *                                  in href attributes, as a service of the
 *                                  user's own gives them, one every 30
 *                                  bytes (' href="http://x.test/' and eight
 *                                  hex digits of a counter)
 *   hostile_server anchors BYTES   a page of BYTES bytes of distinct links in
 *                                  a elements of an HTML document, for the
 *                                  tokenizer that reads format=html
 *   hostile_server rss BYTES       an RSS feed of BYTES bytes, each item's
 *                                  <link> distinct
 *   hostile_server atom BYTES      an Atom feed of BYTES bytes, each entry's
 *                                  <link href> distinct
 *   hostile_server json BYTES      a JSON answer of BYTES bytes, a "results"
 *                                  array of distinct "url"s
 *
 * The documents are whole (a feed's last element closed, the JSON array
 * ended) and at most BYTES long; the links are "http://x.test/" and eight
 * hex digits of a counter.
 *
 * Listens on 127.0.0.1 at a free port, prints "port N" as its first line,
 * and serves one connection after another until it is killed. A body that
 * never ends is sent until the client closes. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

enum { kChunk = 1 << 16 };

static int SendAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL);
    if (n <= 0) return -1;
    bytes += n;
    size -= (size_t)n;
  }
  return 0;
}

/* Reads the request up to its blank line, or whatever comes first. */
static void ReadRequest(int fd) {
  char request[8192];
  size_t have = 0;
  while (have < sizeof request - 1) {
    const ssize_t n = recv(fd, request + have, sizeof request - 1 - have, 0);
    if (n <= 0) return;
    have += (size_t)n;
    request[have] = '\0';
    if (strstr(request, "\r\n\r\n") != NULL) return;
  }
}

/* A whole document of distinct links, its entries between a prefix and a
 * suffix; each entry is written with its separator and the counter. */
struct Document {
  const char* mode;
  const char* type;
  const char* prefix;
  const char* entry; /* a format taking the separator and the counter */
  const char* separator;
  const char* suffix;
};

static const struct Document kDocuments[] = {
    {"anchors", "text/html", "<!DOCTYPE html>\n<html><body>\n",
     "%s<a href=\"http://x.test/%08llx\">r</a>\n", "", "</body></html>\n"},
    {"rss", "application/rss+xml",
     "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel><title>t</title>\n",
     "%s<item><link>http://x.test/%08llx</link></item>\n", "", "</channel></rss>\n"},
    {"atom", "application/atom+xml",
     "<?xml version=\"1.0\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">\n",
     "%s<entry><link href=\"http://x.test/%08llx\"/></entry>\n", "", "</feed>\n"},
    {"json", "application/json", "{\"results\":[", "%s{\"url\":\"http://x.test/%08llx\"}", ",",
     "]}\n"},
};

static const struct Document* FindDocument(const char* mode) {
  for (size_t i = 0; i < sizeof kDocuments / sizeof kDocuments[0]; ++i)
    if (strcmp(kDocuments[i].mode, mode) == 0) return &kDocuments[i];
  return NULL;
}

static void SendDocument(int fd, const struct Document* document, unsigned long long bytes) {
  static char chunk[kChunk];
  int used = snprintf(chunk, sizeof chunk, "HTTP/1.0 200 OK\r\nContent-Type: %s\r\n\r\n%s",
                      document->type, document->prefix);
  const unsigned long long suffix = strlen(document->suffix);
  const unsigned long long frame = (unsigned long long)strlen(document->prefix) + suffix;
  unsigned long long left = bytes > frame ? bytes - frame : 0;
  for (unsigned long long counter = 0;; ++counter) {
    char entry[128];
    const int size = snprintf(entry, sizeof entry, document->entry,
                              counter == 0 ? "" : document->separator, counter & 0xffffffffu);
    if ((unsigned long long)size > left) break;
    if ((size_t)used + (size_t)size > sizeof chunk) {
      if (SendAll(fd, chunk, (size_t)used) != 0) return;
      used = 0;
    }
    memcpy(chunk + used, entry, (size_t)size);
    used += size;
    left -= (unsigned long long)size;
  }
  if (SendAll(fd, chunk, (size_t)used) != 0) return;
  SendAll(fd, document->suffix, (size_t)suffix);
}

static void Serve(int fd, const char* mode, unsigned long long bytes) {
  static char filler[kChunk];
  static char links[kChunk];
  if (filler[0] == '\0') {
    memset(filler, 'x', sizeof filler);
    for (size_t i = 0; i + 10 <= sizeof links; i += 10) memcpy(links + i, "\"http:/x\" ", 10);
  }
  ReadRequest(fd);
  const struct Document* document = FindDocument(mode);
  if (document != NULL) {
    SendDocument(fd, document, bytes);
    return;
  }
  if (strcmp(mode, "hrefs") == 0) {
    static const char header[] = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";
    if (SendAll(fd, header, sizeof header - 1) != 0) return;
    static char chunk[kChunk];
    unsigned long long counter = 0;
    while (bytes > 0) {
      size_t used = 0;
      while (used + 32 <= sizeof chunk && used < bytes)
        used += (size_t)sprintf(chunk + used, " href=\"http://x.test/%08llx\"",
                                counter++ & 0xffffffffu);
      if (used > bytes) used = (size_t)bytes;
      if (SendAll(fd, chunk, used) != 0) return;
      bytes -= used;
    }
    return;
  }
  if (strcmp(mode, "links") == 0) {
    static const char header[] = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";
    if (SendAll(fd, header, sizeof header - 1) != 0) return;
    while (bytes > 0) {
      const size_t n = bytes < kChunk / 10 * 10 ? (size_t)bytes : kChunk / 10 * 10;
      if (SendAll(fd, links, n) != 0) return;
      bytes -= n;
    }
    return;
  }
  const char* header = strcmp(mode, "announced") == 0
                           ? "HTTP/1.0 200 OK\r\nContent-Length: 268435456\r\n\r\n"
                           : "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";
  if (SendAll(fd, header, strlen(header)) != 0) return;
  while (SendAll(fd, filler, sizeof filler) == 0) {
  }
}

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  const int sized =
      strcmp(mode, "links") == 0 || strcmp(mode, "hrefs") == 0 || FindDocument(mode) != NULL;
  if (argc < 2 || (sized && argc < 3)) {
    fprintf(stderr,
            "usage: hostile_server announced|endless|"
            "{links|hrefs|anchors|rss|atom|json} BYTES\n");
    return 2;
  }
  const unsigned long long bytes = argc > 2 ? strtoull(argv[2], NULL, 10) : 0;
  signal(SIGPIPE, SIG_IGN);
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  struct sockaddr_in address;
  memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener, (struct sockaddr*)&address, sizeof address) != 0 ||
      listen(listener, 16) != 0 ||
      getsockname(listener, (struct sockaddr*)&address, &length) != 0) {
    perror("hostile_server");
    return 1;
  }
  printf("port %u\n", (unsigned)ntohs(address.sin_port));
  fflush(stdout);
  for (;;) {
    const int fd = accept(listener, NULL, NULL);
    if (fd < 0) continue;
    Serve(fd, argv[1], bytes);
    close(fd);
  }
}
