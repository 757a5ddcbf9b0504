/* on_terminal.cpp - runs a program with a pseudo-terminal as its standard
   input and output, to see how it reads a key from a terminal.

   The terminal starts in the usual line mode with echo.  Once the program
   has switched it out of line mode (it waits for its key), the tool either
   types KEYS, without an Enter, or sends signal SIGNAL, or stops the
   program as Ctrl+Z does, notes the terminal's mode while it is stopped,
   continues it as `fg` does and types KEYS once it waits again.  It then
   waits for the program to end and prints one line:

     status=N output=TEXT line_mode=L echo=E [stopped_line_mode=S]

   N the exit status (or "signal:S", or "hang" when it did not end within
   20 s, or "never-waited" when it never left line mode), TEXT everything
   the program wrote to the terminal with unprintable bytes as \ooo, and L
   and E whether the terminal is back in line mode with echo afterwards.

   The program runs as the terminal's foreground job under a small session
   leader, as under a shell, so that it can be stopped at all (a stop signal
   to an orphaned process group is discarded); signals go to that job.

   usage: on_terminal key KEYS COMMAND ARGS...
          on_terminal signal SIGNAL COMMAND ARGS...
          on_terminal stop KEYS COMMAND ARGS... */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

void drain(int master, std::string* out) {
    char buffer[4096];
    for (;;) {
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, 0) <= 0 || !(ready.revents & POLLIN)) return;
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) return;
        out->append(buffer, static_cast<std::size_t>(n));
    }
}

std::string printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 32 && c < 127 && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\%03o", c);
            out += code;
        }
    }
    return out;
}

/* The session leader: starts the program as the foreground job and ends
   as it ended. */
[[noreturn]] void lead_session(int slave, char** command) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    pid_t job = ::fork();
    if (job == 0) {
        ::setpgid(0, 0);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::close(slave);
        ::execv(command[0], command);
        std::perror("on_terminal: exec");
        ::_exit(127);
    }
    ::setpgid(job, job);
    ::signal(SIGTTOU, SIG_IGN);
    ::tcsetpgrp(slave, job);
    int status = 0;
    while (::waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
    ::signal(WTERMSIG(status), SIG_DFL);
    ::raise(WTERMSIG(status));
    ::_exit(128 + WTERMSIG(status));
}

bool in_line_mode(int slave) {
    struct termios now;
    return ::tcgetattr(slave, &now) == 0 && (now.c_lflag & ICANON);
}

/* Whether process `pid` is stopped (state T in /proc). */
bool is_stopped(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::size_t paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'T';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || (std::strcmp(argv[1], "key") != 0 && std::strcmp(argv[1], "signal") != 0 &&
                     std::strcmp(argv[1], "stop") != 0)) {
        std::fprintf(stderr, "usage: on_terminal key|stop KEYS COMMAND ARGS... | on_terminal signal SIGNAL COMMAND ARGS...\n");
        return 2;
    }
    bool stopping = std::strcmp(argv[1], "stop") == 0;
    bool typing = std::strcmp(argv[1], "key") == 0 || stopping;
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::perror("on_terminal: pseudo-terminal");
        return 2;
    }
    const char* slave_name = ::ptsname(master);
    int slave = ::open(slave_name, O_RDWR | O_NOCTTY);
    if (slave < 0) {
        std::perror("on_terminal: pseudo-terminal");
        return 2;
    }
    struct termios line_mode;
    ::tcgetattr(slave, &line_mode);
    line_mode.c_lflag |= ICANON | ECHO | ISIG;
    ::tcsetattr(slave, TCSANOW, &line_mode);

    pid_t child = ::fork();
    if (child == 0) {
        ::close(master);
        lead_session(slave, argv + 3);
    }

    std::string output;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool waited = false;
    while (std::chrono::steady_clock::now() < deadline) {
        drain(master, &output);
        struct termios now;
        if (::tcgetattr(slave, &now) == 0 && !(now.c_lflag & ICANON)) {
            waited = true;
            break;
        }
        if (::waitpid(child, nullptr, WNOHANG | WNOWAIT) == child) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int stopped_line_mode = -1;
    if (waited) {
        pid_t job = ::tcgetpgrp(master);
        if (stopping && job > 0) {
            ::kill(-job, SIGTSTP);
            while (std::chrono::steady_clock::now() < deadline && !is_stopped(job))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            stopped_line_mode = in_line_mode(slave) ? 1 : 0;
            ::kill(-job, SIGCONT);
            /* Typed only once it waits for its key again. */
            while (std::chrono::steady_clock::now() < deadline && in_line_mode(slave))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (typing) {
            [[maybe_unused]] ssize_t n = ::write(master, argv[2], std::strlen(argv[2]));
        } else if (job > 0) {
            ::kill(-job, std::atoi(argv[2]));
        }
    } else if (typing) {
        /* It never left line mode: type the keys anyway, as a user would,
           to see whether it waits for an Enter. */
        [[maybe_unused]] ssize_t n = ::write(master, argv[2], std::strlen(argv[2]));
    }

    int status = 0;
    std::string ended = "hang";
    while (std::chrono::steady_clock::now() < deadline) {
        drain(master, &output);
        if (::waitpid(child, &status, WNOHANG) == child) {
            ended = WIFEXITED(status) ? std::to_string(WEXITSTATUS(status))
                                      : "signal:" + std::to_string(WTERMSIG(status));
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == "hang") {
        pid_t job = ::tcgetpgrp(master);
        if (job > 0) ::kill(-job, SIGKILL);
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    drain(master, &output);
    if (!waited) ended = "never-waited/" + ended;
    struct termios after;
    ::tcgetattr(slave, &after);
    std::printf("status=%s output=%s line_mode=%d echo=%d", ended.c_str(), printable(output).c_str(),
                (after.c_lflag & ICANON) ? 1 : 0, (after.c_lflag & ECHO) ? 1 : 0);
    if (stopping) std::printf(" stopped_line_mode=%d", stopped_line_mode);
    std::printf("\n");
    return 0;
}
