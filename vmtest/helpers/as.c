/* tq780-vm-as USER CMD ARGS: runs CMD as USER with USER's groups from /etc/group, keeping
 * the environment (busybox's su would take the command's options for its own). */
#include <grp.h>
#include <pwd.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s USER CMD ARGS\n", argv[0]);
    return 2;
  }
  struct passwd *pw = getpwnam(argv[1]);
  if (!pw) {
    fprintf(stderr, "%s: no such user\n", argv[1]);
    return 2;
  }
  if (initgroups(pw->pw_name, pw->pw_gid) != 0 || setgid(pw->pw_gid) != 0 ||
      setuid(pw->pw_uid) != 0) {
    perror("tq780-vm-as");
    return 2;
  }
  execvp(argv[2], argv + 2);
  perror(argv[2]);
  return 127;
}
