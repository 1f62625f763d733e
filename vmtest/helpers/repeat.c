/* tq780-vm-repeat PORT [DELAY PERIOD]: shows (or sets, then shows) the repeat delay and
 * period in ms of the input device of serio port PORT, as the kernel keeps them. */
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

/* Searches the port's sysfs directory for an input entry that holds an event entry, and writes the
   latter's name to node as a device path: input7/event3 gives /dev/input/event3. Returns 0, or -1
   with node untouched. */
static int find_event(const char *port, char *node, size_t size) {
  char dir[512];
  snprintf(dir, sizeof dir, "/sys/bus/serio/devices/%s/input", port);
  DIR *d = opendir(dir);
  if (!d) return -1;
  struct dirent *e;
  int found = -1;
  /* The inner break leaves only the inner loop; found, by then 0, ends this one once s is closed. */
  while (found < 0 && (e = readdir(d))) {
    if (strncmp(e->d_name, "input", 5) != 0) continue;
    char sub[1024];
    snprintf(sub, sizeof sub, "%s/%s", dir, e->d_name);
    DIR *s = opendir(sub);
    if (!s) continue;
    struct dirent *f;
    while ((f = readdir(s))) {
      if (strncmp(f->d_name, "event", 5) == 0) {
        snprintf(node, size, "/dev/input/%s", f->d_name);
        found = 0;
        break;
      }
    }
    closedir(s);
  }
  closedir(d);
  return found;
}

int main(int argc, char **argv) {
  char node[300];
  if (argc != 2 && argc != 4) {
    fprintf(stderr, "usage: %s PORT [DELAY PERIOD]\n", argv[0]);
    return 2;
  }
  if (find_event(argv[1], node, sizeof node) != 0) {
    /* A missing port and a port without an event device both end here. */
    printf("none\n");
    return 1;
  }
  int fd = open(node, O_RDWR);
  if (fd < 0) {
    perror(node);
    return 1;
  }
  /* Delay first, then period: the order both ioctls use. */
  unsigned int rep[2];
  if (argc == 4) {
    rep[0] = (unsigned)atoi(argv[2]);
    rep[1] = (unsigned)atoi(argv[3]);
    if (ioctl(fd, EVIOCSREP, rep) != 0) perror("EVIOCSREP");
  }
  /* Runs even after a failed set, so the output is what the kernel holds, not what was asked for. */
  if (ioctl(fd, EVIOCGREP, rep) != 0) {
    perror("EVIOCGREP");
    return 1;
  }
  printf("%u %u\n", rep[0], rep[1]);
  return 0;
}
