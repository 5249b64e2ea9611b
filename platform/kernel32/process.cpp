// Processes: CreateProcess (posix_spawn, never a shell), WaitForSingleObject on a process or its
// thread, GetExitCodeProcess, GetCurrentProcessId, and OpenProcess of any process for
// SYNCHRONIZE only (whether it runs, and a wait for its end). Each child is reaped as soon as it ends by a
// small waiter thread of its own, so none stays a zombie, whether or not its handles are kept;
// the waiter owns no windows and touches nothing but the child's own record.
//
// Not supported (fail with ERROR_INVALID_PARAMETER): debugging, suspended start, a Unicode
// environment, standard handles from STARTUPINFO. A process killed by signal N exits with 128 + N.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "kernel32/cmdline.h"
#include "kernel32/handles.h"
#include "kernel32/paths.h"

extern char **environ;

namespace kernel32 {
namespace {

constexpr DWORD kSupportedCreationFlags = CREATE_NEW_CONSOLE | DETACHED_PROCESS | NORMAL_PRIORITY_CLASS |
                                          CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW |
                                          CREATE_DEFAULT_ERROR_MODE;
// Window placement hints for the child's first window: accepted, since a Linux program has no
// way to receive them. Standard handles (0x100) are refused.
constexpr DWORD kAcceptedStartupFlags = 0x000000DF;

// One child, shared by its process handle, its thread handle and its waiter.
struct Child {
  pid_t pid = 0;
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  DWORD exitCode = STILL_ACTIVE;
};

struct ChildHandle : HandleObject {
  explicit ChildHandle(std::shared_ptr<Child> c) : child(std::move(c)) {}
  std::shared_ptr<Child> child;
};

void WaitForChild(std::shared_ptr<Child> child) {
  int status = 0;
  pid_t r;
  do {
    r = waitpid(child->pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  DWORD code = 0;
  if (r == child->pid) {
    if (WIFEXITED(status)) code = static_cast<DWORD>(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) code = 128 + static_cast<DWORD>(WTERMSIG(status));
  }
  std::lock_guard<std::mutex> g(child->lock);
  child->done = true;
  child->exitCode = code;
  child->ended.notify_all();
}

// Checks that a file can be started, so that the failure is reported here and not by a child
// that dies: an ELF program or a "#!" script needs execute permission; anything else is left to
// the kernel only when it is executable (another registered format), else ERROR_BAD_EXE_FORMAT.
bool CheckProgram(const std::string &posix, DWORD *error) {
  struct stat st;
  if (stat(posix.c_str(), &st) != 0) {
    *error = ErrorFromErrno(errno, posix);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    *error = ERROR_ACCESS_DENIED;
    return false;
  }
  const bool executable = access(posix.c_str(), X_OK) == 0;
  int fd = open(posix.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (executable) return true;  // execute-only: the kernel may still run it
    *error = ErrorFromErrno(errno, posix);
    return false;
  }
  unsigned char head[4] = {};
  ssize_t n = read(fd, head, sizeof head);
  close(fd);
  const bool elf = n == 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
  const bool script = n >= 2 && head[0] == '#' && head[1] == '!';
  if (elf || script) {
    if (!executable) *error = ERROR_ACCESS_DENIED;
    return executable;
  }
  if (!executable) *error = ERROR_BAD_EXE_FORMAT;
  return executable;
}

DWORD SpawnError(int err) {
  switch (err) {
    case ENOEXEC:
    case ENOENT:  // a script whose interpreter is missing
    case ELIBBAD:
      return ERROR_BAD_EXE_FORMAT;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOMEM:
    case EAGAIN:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ErrorFromErrno(err);
  }
}

// The environment block "A=B\0C=D\0\0" as a list of pointers into it.
std::vector<char *> EnvironmentFromBlock(char *block) {
  std::vector<char *> env;
  for (char *p = block; *p; p += strlen(p) + 1) env.push_back(p);
  env.push_back(nullptr);
  return env;
}

}  // namespace
}  // namespace kernel32

using namespace kernel32;

extern "C" BOOL WINAPI CreateProcess(LPCSTR lpApplicationName, LPSTR lpCommandLine,
                                     LPSECURITY_ATTRIBUTES lpProcessAttributes,
                                     LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                                     DWORD dwCreationFlags, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory,
                                     LPSTARTUPINFOA lpStartupInfo,
                                     LPPROCESS_INFORMATION lpProcessInformation) {
  if ((!lpApplicationName && !lpCommandLine) || !lpStartupInfo || !lpProcessInformation ||
      (dwCreationFlags & ~kSupportedCreationFlags) || (lpStartupInfo->dwFlags & ~kAcceptedStartupFlags)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }

  // The program and its arguments. With lpApplicationName the program is that file (no search,
  // no extension added) and the whole command line gives the arguments after its first token.
  std::string program, posixProgram;
  std::vector<std::string> args;
  if (lpApplicationName) {
    if (!PlatformToPosix(lpApplicationName, &posixProgram)) return FALSE;
    program = lpApplicationName;
    if (lpCommandLine) {
      std::string_view rest;
      std::string first = ProgramToken(lpCommandLine, &rest);
      if (!first.empty()) program = first;
      args = SplitArguments(rest);
    }
  } else if (!ResolveCommandLine(lpCommandLine, &program, &posixProgram, &args)) {
    return FALSE;
  }
  DWORD error = 0;
  if (!CheckProgram(posixProgram, &error)) {
    SetLastError(error);
    return FALSE;
  }

  std::string posixDir;
  if (lpCurrentDirectory) {
    struct stat st;
    if (!PlatformToPosix(lpCurrentDirectory, &posixDir)) return FALSE;
    if (stat(posixDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      SetLastError(ERROR_DIRECTORY);
      return FALSE;
    }
  }

  // A Linux program gets its own POSIX path as argv[0] (programs find themselves by it); the
  // arguments follow as the command line gives them.
  std::vector<char *> argv;
  argv.push_back(posixProgram.data());
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char *> env;
  if (lpEnvironment) env = EnvironmentFromBlock(static_cast<char *>(lpEnvironment));

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // The child gets only standard input, output and error, default signal handling and an
  // empty signal mask.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!posixDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, posixDir.c_str());
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (dwCreationFlags & (CREATE_NEW_CONSOLE | DETACHED_PROCESS)) {
    flags |= POSIX_SPAWN_SETSID;  // a session of its own, detached from ours
  } else if (dwCreationFlags & CREATE_NEW_PROCESS_GROUP) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attr, 0);
  }
  posix_spawnattr_setflags(&attr, flags);

  pid_t pid = 0;
  int rc = posix_spawn(&pid, posixProgram.c_str(), &actions, &attr, argv.data(),
                       lpEnvironment ? env.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    SetLastError(SpawnError(rc));
    return FALSE;
  }

  auto child = std::make_shared<Child>();
  child->pid = pid;
  std::thread(WaitForChild, child).detach();
  HANDLE process = AddHandle(HandleKind::kProcess, std::make_shared<ChildHandle>(child));
  HANDLE thread = process ? AddHandle(HandleKind::kThread, std::make_shared<ChildHandle>(child)) : nullptr;
  if (!thread) {
    if (process) RemoveHandle(process, HandleKind::kProcess);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;  // the child runs on, and its waiter still reaps it
  }
  lpProcessInformation->hProcess = process;
  lpProcessInformation->hThread = thread;
  lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
  lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);  // a process's first thread has its id
  return TRUE;
}

namespace {

// A process opened by its id: a process file descriptor to wait on where the system has them,
// else the id, tested now and then.
struct OpenedProcess : HandleObject {
  pid_t pid = 0;
  int pidfd = -1;
  ~OpenedProcess() override {
    if (pidfd >= 0) close(pidfd);
  }
};

bool ProcessRuns(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

DWORD WaitForOpenedProcess(OpenedProcess *process, DWORD milliseconds) {
  if (process->pidfd >= 0) {
    pollfd p = {process->pidfd, POLLIN, 0};
    int timeout = milliseconds == INFINITE ? -1 : int(std::min<DWORD>(milliseconds, INT32_MAX));
    int r;
    do {
      r = poll(&p, 1, timeout);
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
      SetLastError(ErrorFromErrno(errno));
      return WAIT_FAILED;
    }
    return r > 0 ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (ProcessRuns(process->pid)) {
    if (milliseconds != INFINITE && std::chrono::steady_clock::now() >= until) return WAIT_TIMEOUT;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WAIT_OBJECT_0;
}

Child *ChildOf(HANDLE h) {
  HandleKind kind;
  if (!KindOfHandle(h, &kind) || (kind != HandleKind::kProcess && kind != HandleKind::kThread)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return Lookup<ChildHandle>(h, kind)->child.get();
}

}  // namespace

extern "C" DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  HandleKind kind;
  if (KindOfHandle(hHandle, &kind) && kind == HandleKind::kOpenedProcess)
    return WaitForOpenedProcess(Lookup<OpenedProcess>(hHandle, kind), dwMilliseconds);
  Child *child = ChildOf(hHandle);
  if (!child) return WAIT_FAILED;
  std::unique_lock<std::mutex> g(child->lock);
  if (dwMilliseconds == INFINITE) {
    child->ended.wait(g, [&] { return child->done; });
    return WAIT_OBJECT_0;
  }
  bool done =
      child->ended.wait_for(g, std::chrono::milliseconds(dwMilliseconds), [&] { return child->done; });
  return done ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

extern "C" BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  Child *child = Lookup<ChildHandle>(hProcess, HandleKind::kProcess) ? ChildOf(hProcess) : nullptr;
  if (!child) return FALSE;
  if (!lpExitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(child->lock);
  *lpExitCode = child->exitCode;
  return TRUE;
}

extern "C" DWORD WINAPI GetCurrentProcessId(void) {
  return static_cast<DWORD>(getpid());
}

// Any process of the system, for SYNCHRONIZE: the handle is signalled when the process ends.
// No process of that id: ERROR_INVALID_PARAMETER, as the platform fails it.
extern "C" HANDLE WINAPI OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId) {
  if (dwDesiredAccess != SYNCHRONIZE || bInheritHandle) {
    SetLastError(dwDesiredAccess != SYNCHRONIZE ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
    return NULL;
  }
  const pid_t pid = static_cast<pid_t>(dwProcessId);
  if (pid <= 0 || static_cast<DWORD>(pid) != dwProcessId || !ProcessRuns(pid)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  auto process = std::make_shared<OpenedProcess>();
  process->pid = pid;
#ifdef SYS_pidfd_open
  process->pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (process->pidfd < 0 && errno == ESRCH) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  if (process->pidfd >= 0) fcntl(process->pidfd, F_SETFD, FD_CLOEXEC);
#endif
  return AddHandle(HandleKind::kOpenedProcess, process);
}
