/*
 * Delivers ticket bytes to a printer after checking that its setting names something allowed.
 * setting_problem holds the rules, and send_to_printer applies them again before choosing a path.
 * A print queue is fed through the standard input of a spawned lp; a device or file is opened and
 * written directly. Both paths use write_all for complete writes and turn failures into
 * std::runtime_error.
 */
#include "modules/printing/printer.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

// The process environment, passed unchanged to lp.
extern char** environ;

namespace tobaro::printing {
namespace {

// A leading "." is refused, which rules out "." and ".."; 127 characters is the longest accepted
// name.
bool plain_name(std::string_view name) {
  if (name.empty() || name.size() > 127 || name.front() == '-' || name.front() == '.') {
    return false;
  }
  for (const char ch : name) {
    const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                    (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' || ch == '.';
    if (!ok) return false;
  }
  return true;
}

// Accepts the prefix followed by one to three digits: "/dev/usb/lp0" and "/dev/usb/lp123" pass,
// while "/dev/usb/lp" and "/dev/usb/lp1234" do not.
bool numbered(std::string_view path, std::string_view prefix) {
  if (path.substr(0, prefix.size()) != prefix || path.size() == prefix.size() ||
      path.size() > prefix.size() + 3) {
    return false;
  }
  for (const char ch : path.substr(prefix.size())) {
    if (ch < '0' || ch > '9') return false;
  }
  return true;
}

bool allowed_file(std::string_view path) {
  const char* dir = std::getenv("TOBARO_PRINTER_FILE_DIR");
  // If the variable is unset or empty, no file path is allowed.
  if (!dir || !*dir) return false;
  const std::filesystem::path p(path);
  // The parent must compare equal to the folder as a path, with no link resolution, so a name in a
  // subfolder is refused.
  return p.is_absolute() && p.parent_path() == std::filesystem::path(dir) &&
         plain_name(p.filename().string());
}

void write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may accept fewer bytes than asked, so the loop resumes from where it stopped.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      // An interruption by a signal retries the same write.
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("write: ") + std::strerror(errno));
    }
    done += static_cast<std::size_t>(n);
  }
}

void print_to_queue(const std::string& queue, std::string_view bytes) {
  int pipe_fds[2];
  // O_CLOEXEC keeps both pipe ends out of lp except through the dup2 onto its standard input, so
  // lp sees end of input once the parent closes the write end.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
  // "-o raw" asks lp to pass the bytes through unfiltered; the queue name is a separate argument.
  std::vector<std::string> args{"lp", "-d", queue, "-o", "raw"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "lp", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[0]);
  if (spawned != 0) {
    ::close(pipe_fds[1]);
    throw std::runtime_error("lp could not be started");
  }
  try {
    write_all(pipe_fds[1], bytes);
  } catch (...) {
    ::close(pipe_fds[1]);
    int ignored = 0;
    ::waitpid(pid, &ignored, 0);
    throw;
  }
  ::close(pipe_fds[1]);
  int status = 0;
  // Retries waitpid after interruptions, then requires a normal exit with status 0.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("lp failed");
}

void print_to_device(const std::string& path, std::string_view bytes) {
  // Any path outside /dev/ is treated as a regular file: it is created if missing and appended to,
  // so successive tickets accumulate in it.
  const bool regular = path.rfind("/dev/", 0) != 0;
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_CLOEXEC | O_NOCTTY | (regular ? O_CREAT | O_APPEND : 0), 0644);
  if (fd < 0) throw std::runtime_error(std::string("open: ") + std::strerror(errno));
  try {
    write_all(fd, bytes);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
}

}  // namespace

std::optional<std::string> setting_problem(const PrinterSetting& s) {
  if (s.kind == PrinterSetting::Kind::queue) {
    if (!plain_name(s.name)) return "Le nom de la file d'impression n'est pas valide.";
    return std::nullopt;
  }
  if (numbered(s.name, "/dev/usb/lp") || numbered(s.name, "/dev/ttyUSB") || allowed_file(s.name)) {
    return std::nullopt;
  }
  return "Le chemin de l'imprimante n'est pas autorisé.";
}

void send_to_printer(const PrinterSetting& s, std::string_view bytes) {
  if (const auto problem = setting_problem(s)) throw std::runtime_error("invalid printer setting");
  if (s.kind == PrinterSetting::Kind::queue) {
    print_to_queue(s.name, bytes);
  } else {
    print_to_device(s.name, bytes);
  }
}

}  // namespace tobaro::printing
