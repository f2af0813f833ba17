/*
 * Runs a listening socket on its own thread: Serve waits for a connection, and Answer reads the
 * request, looks up its route, records the request and sends the pieces. The test's thread adds
 * routes and reads recorded requests meanwhile, so both lists are touched only under m_Lock. The
 * stop flag is looked at between waits and between pieces, which lets the destructor join the
 * thread.
 */
#include "LoopbackHttpServer.h"
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackHttpServer::LoopbackHttpServer()
{
  m_Listener = socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname below then tells which one, for Url.
  address.sin_port = 0;
  bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  socklen_t length = sizeof(address);
  getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
  m_Port = ntohs(address.sin_port);
  // Listening begins before the constructor returns, so a client may connect at once, even if the
  // thread has not run yet.
  listen(m_Listener, 16);
  m_Thread = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
  // The order matters: the flag ends the loop, join waits for the thread, and only then is the
  // socket it polls closed.
  m_Stop = true;
  m_Thread.join();
  close(m_Listener);
}

void LoopbackHttpServer::AddRoute(const std::string& path, Route route)
{
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Routes[path] = std::move(route);
}

std::string LoopbackHttpServer::Response(const std::string& statusLine, const std::string& body, const std::string& extraHeaders)
{
  // Each extra header must bring its own line end, as in "X-Extra: yes\r\n", because the blank
  // line that ends the headers follows directly.
  return "HTTP/1.1 " + statusLine + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

std::string LoopbackHttpServer::Url(const std::string& path) const
{
  return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::Requests()
{
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Requests;
}

bool LoopbackHttpServer::HasReceived(const std::string& path)
{
  std::lock_guard<std::mutex> guard(m_Lock);
  for (const Request& r : m_Requests)
    if (r.path == path)
      return true;
  return false;
}

void LoopbackHttpServer::Serve()
{
  while (!m_Stop)
  {
    pollfd waiting = {m_Listener, POLLIN, 0};
    // The wait lasts at most 20 ms, so an idle server notices the stop flag soon.
    if (poll(&waiting, 1, 20) <= 0)
      continue;
    int connection = accept(m_Listener, nullptr, nullptr);
    if (connection < 0)
      continue;
    Answer(connection);
    close(connection);
  }
}

void LoopbackHttpServer::Answer(int connection)
{
  std::string received;
  char buffer[65536];
  size_t headerEnd = std::string::npos;
  // Appends what has arrived. False means two seconds of silence, an error or a peer that closed;
  // the callers then stop reading.
  auto readSome = [&]() -> bool {
    pollfd p = {connection, POLLIN, 0};
    if (poll(&p, 1, 2000) <= 0)
      return false;
    ssize_t n = recv(connection, buffer, sizeof(buffer), 0);
    if (n <= 0)
      return false;
    received.append(buffer, size_t(n));
    return true;
  };
  while ((headerEnd = received.find("\r\n\r\n")) == std::string::npos)
    if (!readSome())
      return;
  Request request;
  // The + 2 keeps the line end of the last header, so every line in the block is complete.
  request.headers = received.substr(0, headerEnd + 2);
  size_t space = request.headers.find(' ');
  size_t space2 = request.headers.find(' ', space + 1);
  request.method = request.headers.substr(0, space);
  // For "GET /hello HTTP/1.1" the spaces are at 3 and 10, so the path starts at 4 and is 10 - 3 -
  // 1 = 6 long.
  request.path = request.headers.substr(space + 1, space2 - space - 1);
  size_t bodyLength = 0;
  for (const char* name : {"Content-Length: ", "content-length: "})
  {
    size_t at = request.headers.find(name);
    if (at != std::string::npos)
      bodyLength = std::stoul(request.headers.substr(at + std::strlen(name)));
  }
  bool expectsContinue = request.headers.find("Expect: 100-continue") != std::string::npos;
  Route route;
  {
    // The route is copied out and later called without the lock, so a slow one does not hold up
    // AddRoute or HasReceived.
    std::lock_guard<std::mutex> guard(m_Lock);
    auto it = m_Routes.find(request.path);
    if (it != m_Routes.end())
      route = it->second;
  }
  if (expectsContinue && !route)
  {
    const char* interim = "HTTP/1.1 100 Continue\r\n\r\n";
    send(connection, interim, std::strlen(interim), MSG_NOSIGNAL);
  }
  // The 4 is the length of the blank-line marker. With the marker at 60 and 80 bytes received, 16
  // bytes of body are here. If the client stops early, the short body is used as it is.
  while (received.size() - headerEnd - 4 < bodyLength)
    if (!readSome())
      break;
  request.body = received.substr(headerEnd + 4);
  std::vector<Piece> pieces = route ? route(request) : std::vector<Piece>{{Response("404 Not Found", "no route")}};
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    // Recorded before the first piece goes out, so a client that has seen its answer will also
    // find its request in the list.
    m_Requests.push_back(request);
  }
  for (const Piece& piece : pieces)
  {
    if (piece.pauseMilliseconds > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(piece.pauseMilliseconds));
    // Checked after the pause, so stopping waits for the current pause at most, not for the rest
    // of the pieces.
    if (m_Stop)
      return;
    // With MSG_NOSIGNAL a client that has hung up, as after a cancel, gives an error here instead
    // of a signal that would end the test process.
    if (send(connection, piece.bytes.data(), piece.bytes.size(), MSG_NOSIGNAL) < 0)
      return;
  }
}
