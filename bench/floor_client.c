/* The floor of the small-pages benchmark: the least a client must do per
 * link to store pages the way Vok stores them, with nothing above the system
 * calls. For every URL of the list, in order:
 *
 *   - take the first free page file name DIR/prefixN.htm (one stat a name),
 *   - connect to the numeric address of the URL, send "GET path HTTP/1.0"
 *     and an empty line, and read 4096-byte blocks until the server closes,
 *   - write everything after the header's blank line into the page file,
 *     each piece followed by CR LF,
 *   - append the index line to DIR/fetched.htm and the link back to the page
 *     file, each by one open, write and close.
 *
 *   floor_client URL_LIST DIR
 *
 * URLs are http://ADDRESS:PORT/path with a numeric IPv4 address; a URL that
 * fails is counted and the next one is fetched. Prints the number of pages
 * stored and of failures; exits 1 if any failed. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

enum { kBlock = 4096 };

static int WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0) return -1;
    bytes += n;
    size -= (size_t)n;
  }
  return 0;
}

static void AppendLine(const char* path, const char* text) {
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT, 0644);
  if (fd < 0) return;
  struct iovec parts[2] = {{(void*)text, strlen(text)}, {(void*)"\r\n", 2}};
  (void)writev(fd, parts, 2);
  close(fd);
}

/* Splits http://ADDRESS:PORT/path into the socket address and the path. */
static int ParseUrl(const char* url, struct sockaddr_in* address, const char** path) {
  static const char kScheme[] = "http://";
  if (strncmp(url, kScheme, sizeof kScheme - 1) != 0) return -1;
  const char* host = url + sizeof kScheme - 1;
  const char* slash = strchr(host, '/');
  const char* colon = memchr(host, ':', slash ? (size_t)(slash - host) : strlen(host));
  if (!slash) return -1;
  char name[64];
  const char* host_end = colon ? colon : slash;
  if ((size_t)(host_end - host) >= sizeof name) return -1;
  memcpy(name, host, (size_t)(host_end - host));
  name[host_end - host] = '\0';
  memset(address, 0, sizeof *address);
  address->sin_family = AF_INET;
  address->sin_port = htons(colon ? (unsigned short)atoi(colon + 1) : 80);
  if (inet_pton(AF_INET, name, &address->sin_addr) != 1) return -1;
  *path = slash;
  return 0;
}

/* Fetches one page into file; 0 on success. */
static int Fetch(const struct sockaddr_in* address, const char* path, const char* file) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return -1;
  if (connect(s, (const struct sockaddr*)address, sizeof *address) != 0) {
    close(s);
    return -1;
  }
  char request[2048];
  const int length = snprintf(request, sizeof request, "GET %s HTTP/1.0\r\n\r\n", path);
  if (length < 0 || (size_t)length >= sizeof request || WriteAll(s, request, (size_t)length)) {
    close(s);
    return -1;
  }
  const int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    close(s);
    return -1;
  }
  char block[kBlock];
  int header_passed = 0;
  int result = 0;
  for (;;) {
    const ssize_t n = recv(s, block, sizeof block, 0);
    if (n < 0) {
      result = -1;
      break;
    }
    if (n == 0) break;
    const char* piece = block;
    size_t size = (size_t)n;
    if (!header_passed) {
      const char* end = memmem(block, size, "\r\n\r\n", 4);
      const char* lf = end ? NULL : memmem(block, size, "\n\n", 2);
      if (end) piece = end + 4;
      if (lf) piece = lf + 2;
      header_passed = end || lf;
      size = header_passed ? (size_t)(block + n - piece) : 0;
    }
    if (size == 0) continue;
    struct iovec parts[2] = {{(void*)piece, size}, {(void*)"\r\n", 2}};
    if (writev(fd, parts, 2) < 0) {
      result = -1;
      break;
    }
  }
  close(fd);
  close(s);
  return result;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fputs("usage: floor_client URL_LIST DIR\n", stderr);
    return 2;
  }
  FILE* list = fopen(argv[1], "r");
  if (!list) {
    perror(argv[1]);
    return 2;
  }
  char index[4096];
  snprintf(index, sizeof index, "%s/fetched.htm", argv[2]);
  char url[2048];
  char file[4096];
  char line[8192];
  long counter = 0;
  long stored = 0;
  long failed = 0;
  while (fgets(url, sizeof url, list)) {
    url[strcspn(url, "\r\n")] = '\0';
    if (url[0] == '\0') continue;
    struct stat info;
    for (;; ++counter) {
      snprintf(file, sizeof file, "%s/prefix%ld.htm", argv[2], counter);
      if (stat(file, &info) != 0) break;
    }
    struct sockaddr_in address;
    const char* path = NULL;
    if (ParseUrl(url, &address, &path) != 0 || Fetch(&address, path, file) != 0) {
      ++failed;
      continue;
    }
    snprintf(line, sizeof line, "<A HREF=\"prefix%ld.htm\">%s</A><BR>", counter, url);
    AppendLine(index, line);
    snprintf(line, sizeof line, "<br><br><A HREF=\"%s\"><b>Original File</b></A>", url);
    AppendLine(file, line);
    ++counter;
    ++stored;
  }
  fclose(list);
  printf("%ld stored, %ld failed\n", stored, failed);
  return failed ? 1 : 0;
}
