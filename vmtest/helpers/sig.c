/* tq780-vm-sig default|ignore SIGNO CMD ARGS: runs CMD with signal SIGNO at its default action
 * or ignored, whatever the shell that started it did to it (a shell's background job starts
 * with SIGINT ignored). */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s default|ignore SIGNO CMD ARGS\n", argv[0]);
    return 2;
  }
  signal(atoi(argv[2]), strcmp(argv[1], "ignore") == 0 ? SIG_IGN : SIG_DFL);
  execvp(argv[3], argv + 3);
  perror(argv[3]);
  return 127;
}
