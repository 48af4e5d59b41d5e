// qwib-serve: a small static file server for the web build, on 127.0.0.1 only.
// Used by `make run` and by the browser tests.
//
//   qwib-serve --root DIR [--mount /prefix=DIR]... [--port N]
//
// Port 0 picks a free port. The first line on standard output is the address.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "src/app_context/mime_types.h"

namespace {

// The prefix ends in a slash, so a mount at "/art/" does not catch "/artwork/a.png".
struct Mount {
  std::string prefix;  // "/" or "/something/"
  std::string dir;
};

// Filled by main() before the first connection thread starts and only read after that, so it needs
// no lock.
std::vector<Mount> g_mounts;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes the request path; false for anything that could leave the served directory.
bool decodePath(std::string_view raw, std::string& out) {
  out.clear();
  // The query is cut off before decoding, so an encoded "%3F" remains part of the file name.
  if (auto q = raw.find_first_of("?#"); q != std::string_view::npos) raw = raw.substr(0, q);
  if (raw.empty() || raw[0] != '/') return false;
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '%') {
      // Two digits must follow the percent sign, so a path ending in "%4" is refused. "%41" gives
      // 4 * 16 + 1 = 65, the letter A.
      if (i + 2 >= raw.size()) return false;
      int hi = hexValue(raw[i + 1]), lo = hexValue(raw[i + 2]);
      if (hi < 0 || lo < 0) return false;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    // Tested on the decoded character, so "%00" and "%5C" are refused too. A zero byte would end
    // the path early in the C calls that receive it.
    if (c == '\0' || c == '\\') return false;
    out += c;
  }
  // Runs on the decoded path, so "%2e%2e" is refused like "..". Whole segments are compared, and a
  // name such as "a..b" passes.
  size_t start = 0;
  while (start <= out.size()) {
    size_t end = out.find('/', start);
    if (end == std::string::npos) end = out.size();
    std::string_view seg(out.data() + start, end - start);
    if (seg == "..") return false;
    start = end + 1;
  }
  return true;
}

void sendAll(int fd, const char* data, size_t size) {
  // send() may accept part of the data, so the loop goes on from where it stopped. On an error it
  // gives up silently, and the caller goes on to close the connection.
  while (size > 0) {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void respondStatus(int fd, int code, const char* text) {
  std::string body = std::to_string(code) + " " + text + "\n";
  std::string head = "HTTP/1.1 " + std::to_string(code) + " " + text +
                     "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nConnection: close\r\n\r\n";
  sendAll(fd, head.data(), head.size());
  sendAll(fd, body.data(), body.size());
}

std::string resolve(const std::string& path) {
  // The longest matching prefix wins: with mounts "/" and "/art/", "/art/a.png" goes to the
  // second. Between equal prefixes the first one given is kept.
  const Mount* best = nullptr;
  for (const auto& m : g_mounts) {
    if (path.compare(0, m.prefix.size(), m.prefix) == 0 && (!best || m.prefix.size() > best->prefix.size())) best = &m;
  }
  // Possible when no --root was given; handle() answers an empty result with 404.
  if (!best) return {};
  std::string file = best->dir + "/" + path.substr(best->prefix.size());
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) file += "/index.html";
  return file;
}

// Serves one request on its own thread and owns the socket, so each way out has to close it.
void handle(int fd) {
  std::string request;
  char buf[4096];
  // Reads up to the blank line that ends the headers, or until the size limit stops it. Only the
  // request line is used afterwards.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      ::close(fd);
      return;
    }
    request.append(buf, static_cast<size_t>(n));
  }
  size_t sp1 = request.find(' ');
  // Passes on "not found" from the first search, so the single test below covers both spaces.
  size_t sp2 = sp1 == std::string::npos ? sp1 : request.find(' ', sp1 + 1);
  if (sp2 == std::string::npos) {
    respondStatus(fd, 400, "Bad Request");
    ::close(fd);
    return;
  }
  std::string method = request.substr(0, sp1);
  std::string path;
  if (method != "GET" && method != "HEAD") {
    respondStatus(fd, 405, "Method Not Allowed");
  } else if (!decodePath(std::string_view(request).substr(sp1 + 1, sp2 - sp1 - 1), path)) {
    respondStatus(fd, 403, "Forbidden");
  } else {
    std::string file = resolve(path);
    std::ifstream in(file, std::ios::binary);
    struct stat st {};
    // Opening is not proof enough, since a directory can open for reading on some systems. The
    // same stat() call supplies the Content-Length.
    if (file.empty() || !in || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      respondStatus(fd, 404, "Not Found");
    } else {
      std::string head = std::string("HTTP/1.1 200 OK\r\nContent-Type: ") + qwib::host::mimeTypeFor(file) +
                         "\r\nContent-Length: " + std::to_string(st.st_size) +
                         "\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n";
      sendAll(fd, head.data(), head.size());
      if (method == "GET") {
        // The last read usually comes up short and ends the loop; gcount() still tells how many
        // bytes to send.
        while (in) {
          in.read(buf, sizeof buf);
          sendAll(fd, buf, static_cast<size_t>(in.gcount()));
        }
      }
    }
  }
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
}

[[noreturn]] void usage() {
  std::cerr << "usage: qwib-serve --root DIR [--mount /prefix=DIR]... [--port N]\n";
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  int port = 8000;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Each option takes a value, so a last argument standing alone is an error.
    if (i + 1 >= argc) usage();
    std::string v = argv[++i];
    if (a == "--root") {
      g_mounts.push_back({"/", v});
    } else if (a == "--mount") {
      auto eq = v.find('=');
      if (eq == std::string::npos || v.empty() || v[0] != '/') usage();
      std::string prefix = v.substr(0, eq);
      // Adds the closing slash that resolve() relies on when it matches prefixes.
      if (prefix.back() != '/') prefix += '/';
      g_mounts.push_back({prefix, v.substr(eq + 1)});
    } else if (a == "--port") {
      port = std::atoi(v.c_str());
    } else {
      usage();
    }
  }
  if (g_mounts.empty()) usage();
  ::signal(SIGPIPE, SIG_IGN);

  int server = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(server, 64) != 0) {
    std::cerr << "qwib-serve: cannot listen on 127.0.0.1:" << port << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  // Reads the address back, so that with port 0 the port chosen by the system is printed.
  // std::endl flushes it at once for a program waiting on a pipe.
  socklen_t len = sizeof addr;
  ::getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len);
  std::cout << "Serving on http://127.0.0.1:" << ntohs(addr.sin_port) << "/" << std::endl;

  for (;;) {
    int fd = ::accept(server, nullptr, nullptr);
    if (fd < 0) {
      if (errno == EINTR) continue;
      continue;
    }
    // The detached thread takes over the socket, so a slow client does not hold up the next
    // accept().
    std::thread(handle, fd).detach();
  }
}
