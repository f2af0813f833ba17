#pragma once
// A small HTTP server for tests, bound to 127.0.0.1 on a free port. Each request
// is answered by the route whose path matches; a route gives the raw response
// bytes in pieces, with an optional pause before each piece, so tests can send
// interim answers, redirects, wrong lengths and slow bodies. One connection at a
// time; every response closes its connection.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer
{
public:
  struct Request
  {
    std::string method;
    std::string path;
    std::string headers;   // the raw header block
    std::string body;
  };
  struct Piece
  {
    std::string bytes;
    int pauseMilliseconds = 0;
  };
  typedef std::function<std::vector<Piece>(const Request&)> Route;

  LoopbackHttpServer();
  ~LoopbackHttpServer();

  void AddRoute(const std::string& path, Route route);
  // A complete response with that status line, headers and body.
  static std::string Response(const std::string& statusLine, const std::string& body, const std::string& extraHeaders = "");
  std::string Url(const std::string& path) const;
  std::vector<Request> Requests();
  // True once a request for path has been received.
  bool HasReceived(const std::string& path);

private:
  void Serve();
  void Answer(int connection);

  int m_Listener = -1;
  int m_Port = 0;
  std::atomic<bool> m_Stop{false};
  std::mutex m_Lock;
  std::map<std::string, Route> m_Routes;
  std::vector<Request> m_Requests;
  std::thread m_Thread;
};
