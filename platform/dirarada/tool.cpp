// Helper programs run by argument list (posix_spawn), never through a shell, with a time limit.
#include "dirarada/tool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

extern char **environ;

namespace dirarada {

namespace {

const size_t kOutputLimit = 64 * 1024;

long long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

}  // namespace

std::vector<std::string> EnvironmentList(const char *variable) {
  std::vector<std::string> entries;
  const char *value = getenv(variable);
  std::string list = value ? value : "";
  size_t pos = 0;
  while (pos <= list.size()) {
    size_t end = list.find(':', pos);
    if (end == std::string::npos) end = list.size();
    if (end > pos) entries.push_back(list.substr(pos, end - pos));
    pos = end + 1;
  }
  return entries;
}

std::string FindOnPath(const std::string &name) {
  if (name.empty() || name.find('/') != std::string::npos) return "";
  for (const std::string &folder : EnvironmentList("PATH")) {
    if (folder[0] != '/') continue;  // relative entries are not trusted
    std::string path = folder + "/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

bool RunTool(const std::vector<std::string> &argv, int timeoutMs, std::string *output) {
  if (argv.empty()) return false;
  int pipeFds[2] = {-1, -1};
  if (output && pipe2(pipeFds, O_CLOEXEC) != 0) return false;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (output) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own process group, so that a timeout takes its children along; default signals.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char *> args;
  for (const std::string &arg : argv) args.push_back(const_cast<char *>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (output) close(pipeFds[1]);
  if (spawned != 0) {
    if (output) close(pipeFds[0]);
    return false;
  }

  long long deadline = NowMs() + timeoutMs;
  int status = 0;
  bool exited = false, timedOut = false;
  int readFd = output ? pipeFds[0] : -1;
  if (output) output->clear();
  while (!exited) {
    long long left = deadline - NowMs();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    if (readFd >= 0) {
      pollfd p = {readFd, POLLIN, 0};
      int ready = poll(&p, 1, int(left < 50 ? left : 50));
      if (ready > 0) {
        char buffer[4096];
        ssize_t n = read(readFd, buffer, sizeof buffer);
        if (n > 0) {
          if (output->size() < kOutputLimit) output->append(buffer, std::min(size_t(n), kOutputLimit - output->size()));
        } else if (n == 0 || errno != EINTR) {
          close(readFd);
          readFd = -1;
        }
        continue;
      }
    } else {
      struct timespec pause = {0, 5 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) exited = true;
  }
  if (timedOut) {
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  if (readFd >= 0) close(readFd);
  return !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace dirarada
