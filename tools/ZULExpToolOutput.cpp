/*
 * Builds text in memory and puts it on disk in one step. The text helpers return or extend a
 * std::string and keep no state; the file writer carries the first errno through its steps, so one
 * exit cleans up and reports.
 */
#include "tools/ZULExpToolOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

void Appendf(std::string& out, const char* format, ...) {
  char small[256];
  va_list args;
  va_start(args, format);
  // The first vsnprintf uses up args, so a second pass needs its own copy.
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  // n excludes the terminating NUL: 255 characters fit in small, 256 take the second pass. A
  // negative n, a formatting error, appends nothing.
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
    out.append(small, static_cast<std::size_t>(n));
  } else if (n >= 0) {
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, again);
    out.append(big.data(), static_cast<std::size_t>(n));
  }
  va_end(again);
}

std::string ShortestDecimal(double v) {
  char buf[64];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no NUL, so r.ptr marks the end.
  return std::string(buf, r.ptr);
}

std::string Hexadecimal(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", v);
  return buf;
}

std::string XmlEscaped(const std::string& text) {
  std::string s;
  s.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': s += "&amp;"; break;
      case '<': s += "&lt;"; break;
      case '>': s += "&gt;"; break;
      case '"': s += "&quot;"; break;
      case '\'': s += "&apos;"; break;
      default: s += c;
    }
  }
  return s;
}

bool WriteFileAtomically(const std::string& path, const std::string& content, std::string& error) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // "out/a.svg" gives "out/.a.svg.XXXXXX"; staying in the same folder keeps rename within one file
  // system.
  std::string temp = folder + "." + base + ".XXXXXX";
  const auto fail = [&](int err) {
    error = "cannot write " + path + ": " + std::strerror(err);
    return false;
  };
  if (base.empty()) return fail(EISDIR);
  const int fd = mkstemp(temp.data());
  if (fd < 0) return fail(errno);
  // mkstemp makes the file private (0600); give it the mode a plain
  // creation would have.
  const mode_t mask = umask(0);
  umask(mask);
  int err = fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
  // write may take only part of the content, so done advances by what it took.
  for (std::size_t done = 0; err == 0 && done < content.size();) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    else done += static_cast<std::size_t>(n);
  }
  // A failed close also prevents the rename, but never hides an earlier error.
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && std::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(temp.c_str());
    return fail(err);
  }
  return true;
}
