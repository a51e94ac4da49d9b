// Where one HTTP/1.1 request ends in the bytes read from a connection: its head under caps on
// bytes and lines, then its body by the same framing rules the HTTP library applies (chunked
// when the Transfer-Encoding is exactly "chunked", else the Content-Length). Pure functions
// of the bytes, so the connection loop can hold a request until it is whole without a worker,
// and a fuzzer can drive them alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace server {

enum class HeadScan { Ok, Incomplete, TooLarge, TooManyHeaders };

struct HeadLimits {
  size_t maxBytes = 16384;  // request line and headers together
  size_t maxHeaders = 64;
};

// Leading blank lines before a request line are allowed; `lead` is their length. With Ok,
// `end` is the offset just past the empty line that ends the head.
HeadScan scanHead(std::string_view bytes, const HeadLimits& limits, size_t& lead, size_t& end);

// The first header `name` (case-insensitive) of a head: its value, trimmed, and where its
// line lies (`from` up to just past its line feed); false when absent.
struct HeaderLine {
  std::string_view value;
  size_t from = 0, to = 0;
};
bool findHeader(std::string_view head, std::string_view name, HeaderLine& line);

// Letters compared without case.
bool sameWord(std::string_view a, std::string_view b);

// Follows a request body as its bytes arrive.
class BodyFraming {
 public:
  enum class Kind {
    None,      // no body
    Length,    // Content-Length bytes
    Chunked,
    Unframed,  // a framing the library refuses: the request is handed over as it stands
  };
  explicit BodyFraming(std::string_view head);

  // Takes the body bytes that follow those already fed; returns how many belong to the body
  // (fewer than given once it is complete: the rest is the next request).
  size_t feed(std::string_view bytes);
  bool complete() const { return state_ == State::Done; }
  bool malformed() const { return state_ == State::Bad; }
  Kind kind() const { return kind_; }
  uint64_t declaredLength() const { return length_; }
  uint64_t decoded() const { return decoded_; }  // body bytes without chunk framing

 private:
  enum class State { Size, SizeExt, Data, DataCr, DataLf, Trailer, Done, Bad };

  Kind kind_ = Kind::None;
  State state_ = State::Done;
  uint64_t length_ = 0;   // declared length, or what is left of the current chunk
  uint64_t decoded_ = 0;
  size_t sizeDigits_ = 0;
  size_t lineBytes_ = 0;  // of a chunk-size line's extension or a trailer line
};

}  // namespace server
